"""'Delete my data': the account and all kept of it go, from PostgreSQL and the board, and
nothing of another player's; the server's log never names the device."""
import common
from common import BOARD, key, recording

TABLES = ["sessions", "stat_events", "stat_latest", "achievements", "idempotency_keys",
          "submissions", "best_scores"]


class AccountTest(common.StackTest):

    def kept(self, player):
        counts = {t: int(self.stack.pg.sql("SELECT count(*) FROM %s WHERE player_id = %d"
                                           % (t, int(player)))[0][0]) for t in TABLES}
        counts["players"] = int(self.stack.pg.sql(
            "SELECT count(*) FROM players WHERE id = %d" % int(player))[0][0])
        return counts

    def play(self, device, name, n):
        me = self.login(device, name)
        t = me["token"]
        self.assertEqual(self.c.request("POST", "/v1/statistics", {
            "statistics": [{"name": "LevelStart", "value": 1}, {"name": "Coins", "value": 5}],
            "gameVersion": "1.0", "idempotencyKey": key("stat", n)}, token=t)[0], 200)
        self.assertEqual(self.c.request("POST", "/v1/achievements/achievement_cap/unlock",
                                        {"idempotencyKey": key("cap", n)}, token=t)[0], 200)
        rec = recording("Level1", 97)
        status, answer, _ = self.submit(t, rec["claimedHeightKm"], rec, key("score", n))
        self.assertEqual(answer["status"], "accepted", answer)
        return me

    def on_board(self):
        status, top, _ = self.c.request("GET", BOARD + "/top?count=100")
        self.assertEqual(status, 200)
        return {e["playerId"] for e in top["entries"]}

    def test_delete_my_data_removes_the_account_and_leaves_others(self):
        gone = self.play("dev-delete-me-0001", "Leaving", 1)
        stays = self.play("dev-delete-me-0002", "Staying", 2)
        self.assertTrue(all(self.kept(gone["playerId"]).values()), self.kept(gone["playerId"]))
        self.assertEqual(self.on_board() >= {gone["playerId"], stays["playerId"]}, True)

        status, answer, _ = self.c.request("DELETE", "/v1/account", token=gone["token"])
        self.assertEqual((status, answer), (200, {"deleted": True}))
        self.assertEqual(set(self.kept(gone["playerId"]).values()), {0}, "nothing kept")
        self.assertTrue(all(self.kept(stays["playerId"]).values()), "the other player's kept")
        self.assertEqual(self.on_board(), {stays["playerId"]})
        # The old session is gone with it, and so is the account behind the device.
        self.assertEqual(self.c.request("DELETE", "/v1/account", token=gone["token"])[0], 401)
        self.assertEqual(self.c.request("POST", "/v1/login", {
            "deviceId": "dev-delete-me-0001", "createAccount": False})[0], 404)
        # A board rebuilt from PostgreSQL does not bring the player back.
        self.stack.redis.command("FLUSHALL")
        self.assertEqual(self.on_board(), {stays["playerId"]})
        # Only DELETE deletes.
        self.assertEqual(self.c.request("GET", "/v1/account", token=stays["token"])[0], 405)

        log = self.stack.server.log()
        self.assertIn("delete-account 200", log)
        for secret in ("dev-delete-me-0001", "dev-delete-me-0002", gone["token"], "127.0.0.1 "):
            self.assertNotIn(secret, log)


if __name__ == "__main__":
    common.main()

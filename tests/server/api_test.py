"""The API end to end against real PostgreSQL and Redis: logins, statistics, verified scores,
the board, achievements, and what the stores keep."""
import threading
import time

import common
from common import BOARD, key, recording


class ApiTest(common.StackTest):
    def test_login_creates_once_and_finds_again(self):
        status, answer, _ = self.c.request("POST", "/v1/login",
                                           {"deviceId": "dev-login-1", "createAccount": False})
        self.assertEqual((status, answer["error"]), (404, "AccountNotFound"))
        first = self.login("dev-login-1", "Ann")
        self.assertTrue(first["newlyCreated"])
        self.assertRegex(first["token"], "^[0-9a-f]{64}$")
        again = self.c.login("dev-login-1", create=False)
        self.assertEqual(again["playerId"], first["playerId"])
        self.assertFalse(again["newlyCreated"])
        self.assertNotEqual(again["token"], first["token"])
        # Both sessions work; only hashes of the tokens and the device are stored.
        for t in (first["token"], again["token"]):
            self.assertEqual(self.c.request("GET", "/v1/achievements", token=t)[0], 200)
        dump = self.stack.pg.sql("SELECT encode(token_hash, 'hex') FROM sessions") + \
            self.stack.pg.sql("SELECT encode(device_hash, 'hex'), name FROM players")
        text = repr(dump)
        self.assertNotIn(first["token"], text)
        self.assertNotIn("dev-login-1", text)
        self.assertNotIn(first["token"], self.stack.server.log())
        self.assertNotIn("dev-login-1", self.stack.server.log())

    def test_statistics_are_appended_and_applied_once_per_key(self):
        t = self.login("dev-stats-1")["token"]
        player = self.c.login("dev-stats-1")["playerId"]
        body = {"statistics": [{"name": "Coins", "value": 10}, {"name": "PlayLevel", "value": 7},
                               {"name": "Coins", "value": 15}],
                "gameVersion": "1.0", "idempotencyKey": key("stats")}
        self.assertEqual(self.c.request("POST", "/v1/statistics", body, token=t)[:2],
                         (200, {"applied": 3, "duplicate": False}))
        self.assertEqual(self.c.request("POST", "/v1/statistics", body, token=t)[:2],
                         (200, {"applied": 3, "duplicate": True}))
        events = self.stack.pg.sql(
            "SELECT name, value, game_version FROM stat_events WHERE player_id = %s ORDER BY id"
            % player)
        self.assertEqual(events, [["Coins", "10", "1.0"], ["PlayLevel", "7", "1.0"],
                                  ["Coins", "15", "1.0"]])
        latest = self.stack.pg.sql(
            "SELECT name, value FROM stat_latest WHERE player_id = %s ORDER BY name" % player)
        self.assertEqual(latest, [["Coins", "15"], ["PlayLevel", "7"]])
        # The same key for another call is refused, not applied.
        status, answer, _ = self.c.request(
            "POST", "/v1/achievements/achievement_cap/unlock",
            {"idempotencyKey": key("stats")}, token=t)
        self.assertEqual((status, answer["error"]), (400, "InvalidRequest"))

    def test_a_replayed_record_goes_on_the_board_and_is_kept_with_its_recording(self):
        rec = recording("Level1", 97)
        km = rec["claimedHeightKm"]
        self.assertGreater(km, 10)
        a = self.login("dev-board-a", "Alice")
        b = self.login("dev-board-b", "Bob")
        c = self.login("dev-board-c", "Cy")
        status, answer, _ = self.submit(a["token"], km, rec, key("score-a"))
        self.assertEqual((status, answer["status"]), (200, "accepted"), answer)
        lower = recording("Level1", 97)
        lower["claimedHeightKm"] = km - 10
        self.assertEqual(self.submit(b["token"], km - 10, lower, key("score-b"))[1]["status"],
                         "accepted")
        # A repeat answers the first submission's state; nothing is replayed or kept twice.
        status, again, _ = self.submit(a["token"], km, rec, key("score-a"))
        self.assertEqual((status, again["submissionId"], again["duplicate"]),
                         (200, answer["submissionId"], True))
        status, top, _ = self.c.request("GET", BOARD + "/top?count=100")
        self.assertEqual(status, 200)
        entries = top["entries"]
        self.assertEqual([e["rank"] for e in entries], list(range(1, len(entries) + 1)))
        self.assertEqual(sorted((e["score"] for e in entries), reverse=True),
                         [e["score"] for e in entries])
        mine = {e["playerId"]: (e["name"], e["score"]) for e in entries}
        self.assertEqual(mine[a["playerId"]], ("Alice", km))
        self.assertEqual(mine[b["playerId"]], ("Bob", km - 10))
        above = sum(1 for e in entries if e["score"] > km - 10)
        status, around, _ = self.c.request("GET", BOARD + "/around?count=1", token=b["token"])
        self.assertEqual((status, around["rank"], around["score"]), (200, above + 1, km - 10))
        self.assertEqual([e["playerId"] for e in around["entries"]][1], b["playerId"])
        self.assertEqual([e["rank"] for e in around["entries"]], [above, above + 1])
        # Someone with no verified score has no rank.
        self.assertEqual(self.c.request("GET", BOARD + "/around", token=c["token"])[1],
                         {"rank": None, "score": None, "entries": []})
        # The owner reads the submission; another player cannot.
        path = "/v1/submissions/" + answer["submissionId"]
        self.assertEqual(self.c.request("GET", path, token=a["token"])[1]["status"], "accepted")
        self.assertEqual(self.c.request("GET", path, token=b["token"])[0], 404)
        kept = self.stack.pg.sql(
            "SELECT score, length(recording) > 100 FROM best_scores WHERE player_id = %s"
            % a["playerId"])
        self.assertEqual(kept, [[str(km), "t"]])
        self.assertEqual(self.stack.pg.sql(
            "SELECT count(*) FROM submissions WHERE player_id = %s" % a["playerId"]), [["1"]])

    def test_a_lower_verified_score_keeps_the_best(self):
        rec = recording("Level1", 97)
        km = rec["claimedHeightKm"]
        p = self.login("dev-best-1", "Dee")
        self.assertEqual(self.submit(p["token"], km, rec, key("best-1"))[1]["status"], "accepted")
        rec["claimedHeightKm"] = 3
        self.assertEqual(self.submit(p["token"], 3, rec, key("best-2"))[1]["status"], "accepted")
        around = self.c.request("GET", BOARD + "/around?count=0", token=p["token"])[1]
        self.assertEqual(around["score"], km)
        self.assertEqual(self.stack.pg.sql(
            "SELECT score FROM best_scores WHERE player_id = %s" % p["playerId"]), [[str(km)]])

    def test_achievements_unlock_once_and_list_in_order(self):
        t = self.login("dev-ach-1")["token"]
        first = self.c.request("POST", "/v1/achievements/achievement_bubble/unlock",
                               {"idempotencyKey": key("ach-1")}, token=t)[1]
        self.assertTrue(first["newlyUnlocked"])
        self.assertFalse(first["duplicate"])
        repeat = self.c.request("POST", "/v1/achievements/achievement_bubble/unlock",
                                {"idempotencyKey": key("ach-1")}, token=t)[1]
        self.assertEqual((repeat["newlyUnlocked"], repeat["duplicate"], repeat["unlockedAt"]),
                         (True, True, first["unlockedAt"]))
        other = self.c.request("POST", "/v1/achievements/achievement_bubble/unlock",
                               {"idempotencyKey": key("ach-2")}, token=t)[1]
        self.assertFalse(other["newlyUnlocked"])
        listed = self.c.request("GET", "/v1/achievements", token=t)[1]["achievements"]
        self.assertEqual([(a["id"], a["unlocked"]) for a in listed],
                         [("achievement_sunglasses", False), ("achievement_bubble", True),
                          ("achievement_cap", False)])
        self.assertEqual(listed[1]["unlockedAt"], first["unlockedAt"])

    def test_health_and_readiness(self):
        self.assertEqual(self.c.request("GET", "/v1/health")[:2], (200, {"status": "ok"}))
        self.assertEqual(self.c.request("GET", "/v1/ready")[:2], (200, {"status": "ready"}))


class GroupCommitTest(common.StackTest):
    """Statistics updates sent at once share transactions (one committer here, so they must)."""
    flags = ["--stat-committers", "1", "--stat-batch", "16"]

    def send_at_once(self, calls):
        """CALLS (token, body) sent together, each on a connection of its own; the answers."""
        answers = [None] * len(calls)
        gate = threading.Barrier(len(calls))

        def send(i, token, body):
            c = self.stack.client()
            gate.wait()
            try:
                answers[i] = c.request("POST", "/v1/statistics", body, token=token)[:2]
            finally:
                c.conn.close()

        threads = [threading.Thread(target=send, args=(i,) + call) for i, call in enumerate(calls)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return answers

    def test_updates_sent_together_are_each_applied_once(self):
        # A version with the characters an array literal must escape is kept as sent.
        version = 'v"1,\\{2}'
        players = [self.login("dev-group-%02d" % i) for i in range(12)]
        for round_ in range(3):
            calls = []
            for i, p in enumerate(players):
                body = {"statistics": [{"name": "Coins", "value": 100 * i + round_},
                                       {"name": "PlayLevel", "value": round_}],
                        "gameVersion": version, "idempotencyKey": key("group-%d" % i, round_)}
                # Each update twice at once, as a client retrying before its answer would.
                calls += [(p["token"], body), (p["token"], body)]
            answers = self.send_at_once(calls)
            for i in range(len(players)):
                pair = answers[2 * i:2 * i + 2]
                self.assertEqual(sorted(a[1]["duplicate"] for a in pair), [False, True], pair)
                self.assertEqual({(a[0], a[1]["applied"]) for a in pair}, {(200, 2)})
        for i, p in enumerate(players):
            self.assertEqual(self.stack.pg.sql(
                "SELECT name, value, game_version FROM stat_events WHERE player_id = %s "
                "ORDER BY id" % p["playerId"]),
                [row for r in range(3) for row in (["Coins", str(100 * i + r), version],
                                                   ["PlayLevel", str(r), version])])
            self.assertEqual(self.stack.pg.sql(
                "SELECT name, value FROM stat_latest WHERE player_id = %s ORDER BY name"
                % p["playerId"]), [["Coins", str(100 * i + 2)], ["PlayLevel", "2"]])

    def test_a_refused_update_fails_alone(self):
        # The database refuses one value: the group it was in is written without it.
        self.stack.pg.sql(
            "CREATE FUNCTION refuse_value() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.value = -424242 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER refuse_value BEFORE INSERT ON stat_events FOR EACH ROW "
            "EXECUTE FUNCTION refuse_value()")
        try:
            players = [self.login("dev-refused-%02d" % i) for i in range(10)]
            calls = [(p["token"], {"statistics": [{"name": "Coins",
                                                   "value": -424242 if i == 4 else i}],
                                   "gameVersion": "1.0", "idempotencyKey": key("refused-%d" % i)})
                     for i, p in enumerate(players)]
            answers = self.send_at_once(calls)
        finally:
            self.stack.pg.sql("DROP TRIGGER refuse_value ON stat_events")
        self.assertEqual(answers[4][0], 500)
        for i, p in enumerate(players):
            stored = self.stack.pg.sql("SELECT value FROM stat_events WHERE player_id = %s"
                                       % p["playerId"])
            if i == 4:
                self.assertEqual(stored, [])
                # Nothing was kept of it: sent again once the database takes it, it is applied.
                again = self.c.request("POST", "/v1/statistics", calls[4][1], token=p["token"])
                self.assertEqual(again[:2], (200, {"applied": 1, "duplicate": False}))
            else:
                self.assertEqual(answers[i], (200, {"applied": 1, "duplicate": False}))
                self.assertEqual(stored, [[str(i)]])


class SessionCacheTest(common.StackTest):
    """Sessions kept by the server far longer than they live."""
    flags = ["--session-seconds", "3", "--session-cache-ms", "60000"]

    def test_a_kept_session_ends_at_its_expiry_and_with_its_account(self):
        p = self.login("dev-kept-session")
        t = p["token"]
        stat = {"statistics": [{"name": "Coins", "value": 1}], "gameVersion": "1.0"}
        self.assertEqual(self.c.request("GET", "/v1/achievements", token=t)[0], 200)
        time.sleep(max(0.0, p["expiresAt"] - time.time()) + 1.1)
        for method, path, body in (("GET", "/v1/achievements", None),
                                   ("POST", "/v1/statistics", dict(stat, idempotencyKey=key("kept-1")))):
            self.assertEqual(self.c.request(method, path, body, token=t)[0], 401, path)
        # Deleted through this server: its kept sessions go with it.
        q = self.login("dev-kept-deleted")
        self.assertEqual(self.c.request("POST", "/v1/statistics",
                                        dict(stat, idempotencyKey=key("kept-2")), token=q["token"])[0], 200)
        self.assertEqual(self.c.request("DELETE", "/v1/account", token=q["token"])[0], 200)
        for method, path, body in (("GET", BOARD + "/around", None),
                                   ("POST", "/v1/statistics", dict(stat, idempotencyKey=key("kept-3")))):
            self.assertEqual(self.c.request(method, path, body, token=q["token"])[0], 401, path)


if __name__ == "__main__":
    common.main()

"""Faults: PostgreSQL restarted under a load of statistics updates (no write the server
answered 200 is lost, none is applied twice), Redis emptied (the board is rebuilt from
PostgreSQL), and a drain on SIGTERM (not ready, then gone, with no request cut)."""
import threading
import time

import common
from common import BOARD, key, recording


class FaultsTest(common.StackTest):
    flags = ["--rate-per-address", "0", "--rate-per-player", "0"]

    def test_postgres_restarted_under_load_loses_no_accepted_write(self):
        players = [self.stack.client().login("dev-load-%d" % i) for i in range(4)]
        acked = {p["playerId"]: [] for p in players}
        stop = time.monotonic() + 6
        errors = []

        def load(p):
            c = self.stack.client()
            n = 0
            while time.monotonic() < stop and n < 2000:
                k = key("load-" + p["playerId"], n)
                body = {"statistics": [{"name": "Coins", "value": n}], "gameVersion": "1.0",
                        "idempotencyKey": k}
                # Sent again with the same key until it is answered, as the game's queue does.
                for _ in range(200):
                    try:
                        status, answer, _ = c.request("POST", "/v1/statistics", body,
                                                      token=p["token"])
                    except OSError:
                        time.sleep(0.05)
                        continue
                    if status == 200:
                        acked[p["playerId"]].append(n)
                        break
                    if status != 503:
                        errors.append((status, answer))
                        return
                    time.sleep(0.05)
                n += 1

        threads = [threading.Thread(target=load, args=(p,)) for p in players]
        for t in threads:
            t.start()
        time.sleep(2)
        self.stack.pg.restart()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])
        for player, values in acked.items():
            self.assertGreater(len(values), 10)
            stored = [int(r[0]) for r in self.stack.pg.sql(
                "SELECT value FROM stat_events WHERE player_id = %s ORDER BY id" % player)]
            # Every answered update is there exactly once, in the order sent.
            self.assertEqual(stored, values)
            self.assertEqual(self.stack.pg.sql(
                "SELECT value FROM stat_latest WHERE player_id = %s" % player),
                [[str(values[-1])]])
        self.assertIn("PostgreSQL", self.stack.server.log())

    def test_an_emptied_redis_board_is_rebuilt_from_postgres(self):
        rec = recording("Level1", 97)
        km = rec["claimedHeightKm"]
        p = self.stack.client().login("dev-redis-1", "Rae")
        self.assertEqual(self.submit(p["token"], km, rec, key("redis-1"))[1]["status"],
                         "accepted")
        before = self.c.request("GET", BOARD + "/top?count=100")[1]["entries"]
        self.assertIn(p["playerId"], [e["playerId"] for e in before])
        self.assertEqual(self.stack.redis.command("FLUSHALL"), "+OK")
        after = self.c.request("GET", BOARD + "/top?count=100")[1]["entries"]
        self.assertEqual(after, before)
        around = self.c.request("GET", BOARD + "/around?count=0", token=p["token"])[1]
        self.assertEqual(around["score"], km)
        self.assertIn("rebuilt from PostgreSQL", self.stack.server.log())

    def test_a_score_its_writer_never_put_on_the_board_gets_there(self):
        # A process that stopped between the verdict's commit and the board write: PostgreSQL
        # has the score, Redis not. The next instance to start (or a sweep) puts it there.
        rec = recording("Level1", 97)
        km = rec["claimedHeightKm"]
        self.assertEqual(self.c.request("GET", BOARD + "/top")[0], 200)  # the board is built
        p = self.stack.client().login("dev-repair-1", "Rory")
        self.assertEqual(self.submit(p["token"], km, rec, key("repair-1"))[1]["status"],
                         "accepted")
        self.assertEqual(self.stack.redis.command("ZREM", "lb:leaderboard_height_record",
                                                  p["playerId"]), ":1")
        self.stack.restart_server()
        self.c = self.stack.client()
        around = self.c.request("GET", BOARD + "/around?count=0", token=p["token"])[1]
        self.assertEqual((around["rank"] is not None, around["score"]), (True, km))

    def test_sigterm_drains(self):
        server = self.stack.server
        self.assertEqual(self.c.request("GET", "/v1/ready")[0], 200)
        self.stack.restart_server(["--drain-seconds", "2"])
        c = self.stack.client()
        self.assertEqual(c.request("GET", "/v1/ready")[0], 200)
        self.stack.server.proc.send_signal(15)
        time.sleep(0.5)
        self.assertEqual(c.request("GET", "/v1/ready")[0], 503)
        self.assertEqual(c.request("GET", "/v1/health")[0], 200)
        self.assertEqual(self.stack.server.proc.wait(timeout=30), 0)
        self.assertIsNot(server, self.stack.server)
        self.stack.restart_server()


if __name__ == "__main__":
    common.main()

"""Bad requests, one row each: the answer's status and error code, and that nothing of it was
kept (or, for a score whose replay falls short, that it was kept as rejected with the reason)."""
import json
import socket
import time

import common
from common import BOARD, key, recording

STATS = "/v1/statistics"


def stats(value=1, name="Coins", **extra):
    body = {"statistics": [{"name": name, "value": value}], "gameVersion": "1.0",
            "idempotencyKey": key("bad")}
    body.update(extra)
    return body


class BadRequestTest(common.StackTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        c = cls.stack.client()
        cls.player = c.login("dev-bad-requests", "Mallory")
        cls.token = cls.player["token"]

    def counts(self):
        return self.stack.pg.sql(
            "SELECT (SELECT count(*) FROM stat_events), (SELECT count(*) FROM idempotency_keys), "
            "(SELECT count(*) FROM players), (SELECT count(*) FROM submissions), "
            "(SELECT count(*) FROM achievements)")[0]

    def test_refused_requests_keep_nothing(self):
        t = self.token
        deep = "[" * 20000 + "]" * 20000
        rows = [
            # (what, method, path, body or raw bytes, token, status, error code)
            ("not JSON", "POST", STATS, b"{not json", t, 400, "InvalidRequest"),
            ("truncated JSON", "POST", STATS, b'{"statistics": [', t, 400, "InvalidRequest"),
            ("an array body", "POST", STATS, b"[]", t, 400, "InvalidRequest"),
            ("nested deep", "POST", STATS, deep.encode(), t, 400, "InvalidRequest"),
            ("body past 64 KiB", "POST", STATS,
             json.dumps(stats(pad="x" * 70000)).encode(), t, 413, "TooLarge"),
            ("value as a string", "POST", STATS, stats(value="5"), t, 400, "InvalidRequest"),
            ("value as a float", "POST", STATS, stats(value=1.5), t, 400, "InvalidRequest"),
            ("value past int32", "POST", STATS, stats(value=2 ** 31), t, 400, "InvalidRequest"),
            ("huge value", "POST", STATS, b'{"statistics":[{"name":"Coins","value":1e400}],'
             b'"gameVersion":"1","idempotencyKey":"kkkkkkkkkkkkkkkk"}', t, 400, "InvalidRequest"),
            ("value past uint64", "POST", STATS, stats(value=2 ** 70), t, 400, "InvalidRequest"),
            ("unknown statistic", "POST", STATS, stats(name="Gems"), t, 400, "InvalidRequest"),
            ("SQL in a name", "POST", STATS, stats(name="Coins'); DROP TABLE players;--"), t,
             400, "InvalidRequest"),
            ("unknown member", "POST", STATS, stats(admin=True), t, 400, "InvalidRequest"),
            ("short idempotency key", "POST", STATS, stats(idempotencyKey="abc"), t, 400,
             "InvalidRequest"),
            ("SQL in the key", "POST", STATS, stats(idempotencyKey="x' OR '1'='1' --aaaa"), t,
             400, "InvalidRequest"),
            ("33 statistics", "POST", STATS,
             dict(stats(), statistics=[{"name": "Coins", "value": 1}] * 33), t, 400,
             "InvalidRequest"),
            ("no token", "POST", STATS, stats(), None, 401, "Unauthorized"),
            ("forged token", "POST", STATS, stats(), "ab" * 32, 401, "Unauthorized"),
            ("token in capitals", "POST", STATS, stats(), t.upper(), 401, "Unauthorized"),
            ("short token", "POST", STATS, stats(), t[:60], 401, "Unauthorized"),
            ("device id too short", "POST", "/v1/login",
             {"deviceId": "abc", "createAccount": True}, None, 400, "InvalidRequest"),
            ("SQL device id", "POST", "/v1/login",
             {"deviceId": "x'; DELETE FROM players; --", "createAccount": True}, None, 400,
             "InvalidRequest"),
            ("createAccount as a string", "POST", "/v1/login",
             {"deviceId": "dev-bad-login-1", "createAccount": "yes"}, None, 400,
             "InvalidRequest"),
            ("name too long", "POST", "/v1/login",
             {"deviceId": "dev-bad-login-2", "createAccount": True, "userName": "n" * 33}, None,
             400, "InvalidRequest"),
            ("unknown board", "GET", "/v1/leaderboards/leaderboard_points/top", None, None, 400,
             "InvalidRequest"),
            ("count past 100", "GET", BOARD + "/top?count=101", None, None, 400,
             "InvalidRequest"),
            ("count not a number", "GET", BOARD + "/top?count=1;DROP", None, None, 400,
             "InvalidRequest"),
            ("around past 25", "GET", BOARD + "/around?count=26", None, t, 400,
             "InvalidRequest"),
            ("unknown achievement", "POST", "/v1/achievements/achievement_crown/unlock",
             {"idempotencyKey": key("ach")}, t, 400, "InvalidRequest"),
            ("score past the range", "POST", BOARD + "/scores",
             {"score": 100001, "recording": {}, "idempotencyKey": key("s1")}, t, 400,
             "InvalidRequest"),
            ("score with no recording", "POST", BOARD + "/scores",
             {"score": 5, "idempotencyKey": key("s2")}, t, 400, "InvalidRequest"),
            ("claim not the score", "POST", BOARD + "/scores",
             {"score": 5, "recording": dict(recording("Level1", 97), claimedHeightKm=6),
              "idempotencyKey": key("s3")}, t, 400, "InvalidRequest"),
            ("no such call", "GET", "/v1/players", None, None, 404, "NotFound"),
            ("someone else's submission", "GET", "/v1/submissions/999999", None, t, 404,
             "NotFound"),
        ]
        before = self.counts()
        for what, method, path, body, token, status, code in rows:
            with self.subTest(what):
                raw = body if isinstance(body, bytes) else None
                got, answer, _ = self.c.request(method, path, None if raw else body, token=token,
                                                raw=raw)
                self.assertEqual((got, answer and answer.get("error")), (status, code), answer)
                self.assertIsInstance(answer.get("message"), str)
        self.assertEqual(self.counts(), before)
        # The tables the SQL-looking strings named are all there.
        self.assertEqual(self.stack.pg.sql("SELECT count(*) FROM players")[0], [before[2]])

    def test_a_body_past_its_limit_is_refused_from_its_declared_length(self):
        for path, length in ((BOARD + "/scores", (4 << 20) + 1), (STATS, 65537)):
            with socket.create_connection(("127.0.0.1", self.stack.server.port), timeout=10) as s:
                s.sendall(("POST %s HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\n"
                           "Content-Type: application/json\r\nContent-Length: %d\r\n\r\n{"
                           % (path, self.token, length)).encode())
                reply = s.recv(4096).decode(errors="replace")
                self.assertRegex(reply, r"^HTTP/1.1 413")
                self.assertIn('"TooLarge"', reply)
        # Just under the limit is read whole (and judged on what it says).
        big = {"score": 5, "recording": {"format": 1, "claimedHeightKm": 5, "steps": [],
                                         "pad": "x" * ((4 << 20) - 200)},
               "idempotencyKey": key("big")}
        status, answer, _ = self.c.request("POST", BOARD + "/scores", big, token=self.token)
        self.assertNotEqual(status, 413, answer)

    def test_broken_http_is_refused_and_the_server_serves_on(self):
        for raw in (b"GARBAGE\r\n\r\n", b"POST /v1/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
                    b"GET /v1/health HTTP/1.1\r\nX: " + b"y" * 20000 + b"\r\n\r\n"):
            with socket.create_connection(("127.0.0.1", self.stack.server.port), timeout=10) as s:
                s.sendall(raw)
                reply = s.recv(4096).decode(errors="replace")
                self.assertRegex(reply, r"^HTTP/1.1 4(00|13)")
        self.assertEqual(self.c.request("GET", "/v1/health")[0], 200)

    def test_an_expired_session_is_refused(self):
        p = self.stack.client().login("dev-bad-expiring")
        self.assertEqual(self.c.request("GET", "/v1/achievements", token=p["token"])[0], 200)
        self.stack.pg.sql("UPDATE sessions SET expires_at = now() - interval '1 second' "
                          "WHERE player_id = %s" % p["playerId"])
        # The server takes a session it found up to 2 s before again (with the expiry it read).
        time.sleep(2.1)
        status, answer, _ = self.c.request("GET", "/v1/achievements", token=p["token"])
        self.assertEqual((status, answer["error"]), (401, "Unauthorized"))
        fresh = self.stack.client().login("dev-bad-expiring")
        self.assertEqual(self.c.request("GET", "/v1/achievements", token=fresh["token"])[0], 200)

    def test_recordings_that_do_not_prove_their_claim_are_kept_as_rejected(self):
        t = self.stack.client().login("dev-bad-scores")["token"]
        real = recording("Level1", 97)
        km = real["claimedHeightKm"]
        short = dict(real, claimedHeightKm=km + 1)
        other = dict(recording("Level2", 5), scene="Level1")
        other["claimedHeightKm"] = max(other["claimedHeightKm"], km + 1)
        setfield = dict(real, steps=[{"frame": 0, "do": "set", "object": "Bird",
                                      "component": "Bird", "field": "hp", "value": 99},
                                     {"frame": 1, "do": "end"}])
        rows = [
            ("replay falls short of the claim", short, "not the"),
            ("a recording of another level", other, "not the"),
            ("steps that set fields", setfield, "cannot \"set\""),
            ("a scene that is no level", dict(real, scene="Menu"), "no level"),
            ("a bird the game does not have", dict(real, bird=9), "bird"),
            ("upgrade levels past the catalogue", dict(real, upgrades={"bullets": 90,
                                                                       "power": 90, "hp": 90}),
             "upgrade"),
        ]
        for n, (what, rec, reason) in enumerate(rows):
            with self.subTest(what):
                status, answer, _ = self.submit(t, rec["claimedHeightKm"], rec, key("rej", n))
                self.assertEqual((status, answer["status"]), (200, "rejected"), answer)
                self.assertIn(reason, answer["reason"])
                kept = self.stack.pg.sql(
                    "SELECT status, reason, score FROM submissions WHERE id = %s"
                    % answer["submissionId"])
                self.assertEqual(kept[0][0], "rejected")
                self.assertIn(reason, kept[0][1])
        self.assertEqual(self.stack.pg.sql(
            "SELECT count(*) FROM best_scores b JOIN sessions s ON s.player_id = b.player_id"
            " WHERE s.token_hash = sha256(decode('%s', 'hex'))" % t), [["0"]])


class RateLimitTest(common.StackTest):
    flags = ["--rate-per-address", "1000", "--rate-per-player", "20"]

    def test_a_player_past_the_limit_waits_and_nothing_is_applied(self):
        t = self.login("dev-rate-1")["token"]
        other = self.stack.client().login("dev-rate-2")["token"]
        answers = [self.c.request("POST", STATS, stats(idempotencyKey=key("rate", n)), token=t)
                   for n in range(25)]
        statuses = [a[0] for a in answers]
        self.assertEqual(statuses[:20], [200] * 20)
        self.assertEqual(set(statuses[20:]), {429})
        self.assertEqual(answers[-1][1]["error"], "RateLimited")
        self.assertTrue(1 <= int(answers[-1][2]["Retry-After"]) <= 60)
        self.assertEqual(self.stack.pg.sql(
            "SELECT count(*) FROM stat_events e JOIN players p ON p.id = e.player_id"), [["20"]])
        # Another player from the same address is not held back.
        self.assertEqual(self.c.request("GET", "/v1/achievements", token=other)[0], 200)


if __name__ == "__main__":
    common.main()

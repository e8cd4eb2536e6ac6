"""A profile moved between devices: saved with versions, carried by a one-time code that works
once, for ten minutes, and only a few wrong tries; the linked device logs in as the account that
made the code. Codes are never kept or logged in the clear."""
import json

import common
from common import key

PROFILE = {"Coins": 120, "HeightRecordKM": 42, "UserName": "Astro Fox",
           "LevelsData": "[{\"starsCount\":3}]", "Language": "de"}


class ProfileTest(common.StackTest):
    # Each test's callers come from addresses of their own, so wrong tries of one test do not
    # hold back another.
    flags = ["--trust-forwarded"]

    def call(self, method, path, body=None, token=None, address="10.0.0.1", raw=None):
        return self.c.request(method, path, body, token=token, raw=raw,
                              headers={"X-Forwarded-For": address})

    def save(self, token, profile=PROFILE, k=None):
        return self.call("PUT", "/v1/profile", {"profile": profile,
                                                "idempotencyKey": k or key("save", id(profile))},
                         token=token)

    def code_for(self, device, profile=PROFILE):
        me = self.login(device)
        status, answer, _ = self.save(me["token"], profile, key("first-" + device))
        self.assertEqual(status, 200, answer)
        status, answer, _ = self.call("POST", "/v1/profile/code", token=me["token"])
        self.assertEqual(status, 200, answer)
        return me, answer

    def test_saves_are_versioned_and_a_repeat_is_applied_once(self):
        t = self.login("dev-profile-save")["token"]
        self.assertEqual(self.call("GET", "/v1/profile", token=t)[:2][0], 404)
        first = self.save(t, PROFILE, key("v1"))[1]
        self.assertEqual((first["version"], first["duplicate"]), (1, False))
        again = self.save(t, PROFILE, key("v1"))[1]
        self.assertEqual((again["version"], again["duplicate"]), (1, True))
        second = self.save(t, dict(PROFILE, Coins=7), key("v2"))[1]
        self.assertEqual(second["version"], 2)
        status, got, _ = self.call("GET", "/v1/profile", token=t)
        self.assertEqual((status, got["version"], got["profile"]), (200, 2, dict(PROFILE, Coins=7)))
        # A key of another call is not a save's.
        self.call("POST", "/v1/achievements/achievement_cap/unlock", {"idempotencyKey": key("v3")},
                  token=t)
        self.assertEqual(self.save(t, PROFILE, key("v3"))[0], 400)

    def test_a_code_links_a_device_once_and_it_logs_in_as_that_account(self):
        a, made = self.code_for("dev-profile-a-0001")
        self.assertRegex(made["code"], r"^[0-9]{8}$")
        self.assertEqual(made["expiresIn"], 600)
        b = self.login("dev-profile-b-0001")
        self.assertNotEqual(a["playerId"], b["playerId"])
        # A peek shows the profile and uses nothing up.
        for _ in range(2):
            status, peek, _ = self.call("POST", "/v1/profile/peek", {"code": made["code"]},
                                        token=b["token"], address="10.0.1.1")
            self.assertEqual((status, peek["profile"], peek["playerId"]),
                             (200, PROFILE, a["playerId"]), peek)
        link = {"code": made["code"], "idempotencyKey": key("link-b")}
        status, linked, _ = self.call("POST", "/v1/profile/link", link, token=b["token"],
                                      address="10.0.1.1")
        self.assertEqual((status, linked["playerId"], linked["profile"], linked["duplicate"]),
                         (200, a["playerId"], PROFILE, False), linked)
        # The answer lost: the same request again, from the old session or the new one, answers
        # the same; the key without the code does too.
        for token in (b["token"], self.login("dev-profile-b-0001")["token"]):
            status, again, _ = self.call("POST", "/v1/profile/link",
                                         {"idempotencyKey": key("link-b")}, token=token)
            self.assertEqual((status, again["playerId"], again["duplicate"]),
                             (200, a["playerId"], True))
        relogin = self.login("dev-profile-b-0001", "Astro Fox")
        self.assertEqual((relogin["playerId"], relogin["newlyCreated"]), (a["playerId"], False))
        # Its statistics land on the account it joined; the old account is left as it was.
        self.assertEqual(self.call("POST", "/v1/statistics", {
            "statistics": [{"name": "Coins", "value": 9}], "gameVersion": "1.0",
            "idempotencyKey": key("stat-b")}, token=relogin["token"])[0], 200)
        self.assertEqual(self.stack.pg.sql(
            "SELECT player_id FROM stat_events WHERE value = 9"), [[a["playerId"]]])
        self.assertEqual(self.stack.pg.sql(
            "SELECT count(*) FROM players WHERE id = %s" % b["playerId"]), [["1"]])
        # Used once: another device's try is a wrong code.
        c = self.login("dev-profile-c-0001")
        status, answer, _ = self.call("POST", "/v1/profile/link", dict(
            link, idempotencyKey=key("link-c")), token=c["token"], address="10.0.1.2")
        self.assertEqual((status, answer["error"]), (404, "NotFound"))
        # Nothing of a code is kept in the clear, nor written to the log.
        dump = json.dumps(self.stack.pg.sql("SELECT * FROM profile_codes"))
        self.assertNotIn(made["code"], dump)
        log = self.stack.server.log()
        self.assertIn("profile-link 200", log)
        for secret in (made["code"], "dev-profile-b-0001", b["token"]):
            self.assertNotIn(secret, log)

    def test_refused_codes_change_nothing(self):
        _, made = self.code_for("dev-profile-a-0002")
        owner, expired = self.code_for("dev-profile-a-0003")
        self.stack.pg.sql("UPDATE profile_codes SET expires_at = now() - interval '1 second' "
                          "WHERE player_id = %s" % owner["playerId"])
        b = self.login("dev-profile-b-0002")
        wrong = "%08d" % ((int(made["code"]) + 1) % 10 ** 8)
        rows = [
            # (what, body, status, error code)
            ("an expired code", {"code": expired["code"]}, 404, "NotFound"),
            ("a wrong code", {"code": wrong}, 404, "NotFound"),
            ("seven digits", {"code": made["code"][:7]}, 400, "InvalidRequest"),
            ("a code with a space", {"code": made["code"][:4] + " " + made["code"][4:]}, 400,
             "InvalidRequest"),
            ("a number, not text", {"code": int(made["code"])}, 400, "InvalidRequest"),
            ("SQL in the code", {"code": "1' OR '1"}, 400, "InvalidRequest"),
            ("an unknown member", {"code": made["code"], "deviceId": "dev-x-00000"}, 400,
             "InvalidRequest"),
        ]
        before = self.stack.pg.sql("SELECT count(*) FROM linked_devices")
        for n, (what, body, status, code) in enumerate(rows):
            for path in ("/v1/profile/peek", "/v1/profile/link"):
                with self.subTest(what, path=path):
                    sent = dict(body)
                    if path.endswith("link"):
                        sent["idempotencyKey"] = key("refused-%d" % n)
                    got, answer, _ = self.call("POST", path, sent, token=b["token"],
                                               address="10.0.2.%d" % n)
                    self.assertEqual((got, answer["error"]), (status, code), answer)
        for what, token in (("no token", None), ("a forged token", "ab" * 32),
                            ("a stale token", self.login("dev-profile-stale")["token"])):
            if what == "a stale token":
                self.stack.pg.sql("UPDATE sessions SET expires_at = now() - interval '1 second' "
                                  "WHERE token_hash = sha256(decode('%s', 'hex'))" % token)
            for method, path, body in (("POST", "/v1/profile/link",
                                        {"code": made["code"], "idempotencyKey": key("stale")}),
                                       ("PUT", "/v1/profile", {"profile": PROFILE,
                                                               "idempotencyKey": key("stale")}),
                                       ("GET", "/v1/profile", None)):
                with self.subTest(what, path=path, method=method):
                    got, answer, _ = self.call(method, path, body, token=token)
                    self.assertEqual((got, answer["error"]), (401, "Unauthorized"))
        self.assertEqual(self.stack.pg.sql("SELECT count(*) FROM linked_devices"), before)
        # The good code still works after all of that.
        got, answer, _ = self.call("POST", "/v1/profile/link", {
            "code": made["code"], "idempotencyKey": key("after-refused")}, token=b["token"],
            address="10.0.2.99")
        self.assertEqual(got, 200, answer)

    def test_wrong_codes_are_counted_per_caller_and_per_account(self):
        _, made = self.code_for("dev-profile-a-0004")
        right = {"code": made["code"]}
        wrong = [{"code": "%08d" % ((int(made["code"]) + n) % 10 ** 8)} for n in range(1, 7)]
        # One account from addresses of its own: five wrong codes, then it waits, even for the
        # right one.
        b = self.login("dev-profile-b-0004")
        got = [self.call("POST", "/v1/profile/peek", w, token=b["token"],
                         address="10.0.3.%d" % n)[0] for n, w in enumerate(wrong)]
        self.assertEqual(got, [404] * 5 + [429])
        status, answer, headers = self.call("POST", "/v1/profile/peek", right, token=b["token"],
                                            address="10.0.3.50")
        self.assertEqual((status, answer["error"]), (429, "RateLimited"))
        self.assertTrue(1 <= int(headers["Retry-After"]) <= 600, headers)
        # One address, a new account for each try: the address waits.
        got = [self.call("POST", "/v1/profile/peek", w, address="10.0.4.1",
                         token=self.login("dev-profile-m-%04d" % n)["token"])[0]
               for n, w in enumerate(wrong)]
        self.assertEqual(got, [404] * 5 + [429])
        # Another caller is not held back, and the code was never given away.
        c = self.login("dev-profile-c-0004")
        status, answer, _ = self.call("POST", "/v1/profile/peek", right, token=c["token"],
                                      address="10.0.4.2")
        self.assertEqual(status, 200, answer)

    def test_profiles_are_checked_and_size_limited(self):
        t = self.login("dev-profile-bad")["token"]
        rows = [
            ("a list", [1, 2], 400, "InvalidRequest"),
            ("a fraction", {"Coins": 1.5}, 400, "InvalidRequest"),
            ("past 32 bits", {"Coins": 2 ** 31}, 400, "InvalidRequest"),
            ("a boolean", {"Sound": True}, 400, "InvalidRequest"),
            ("a nested object", {"Birds": {"a": 1}}, 400, "InvalidRequest"),
            ("an empty key", {"": 1}, 400, "InvalidRequest"),
            ("a control character in a key", {"Co\nins": 1}, 400, "InvalidRequest"),
            ("too many keys", {"k%d" % n: n for n in range(513)}, 400, "InvalidRequest"),
            ("past 32 KiB", {"LevelsData": "x" * (33 * 1024)}, 413, "TooLarge"),
        ]
        for n, (what, profile, status, code) in enumerate(rows):
            with self.subTest(what):
                got, answer, _ = self.save(t, profile, key("bad-profile", n))
                self.assertEqual((got, answer["error"]), (status, code), answer)
        self.assertEqual(self.call("GET", "/v1/profile", token=t)[0], 404)
        # No code without a saved profile.
        status, answer, _ = self.call("POST", "/v1/profile/code", token=t)
        self.assertEqual((status, answer["error"]), (404, "NotFound"))

    def test_a_new_code_replaces_the_last_and_delete_my_data_takes_all(self):
        a, first = self.code_for("dev-profile-a-0005")
        second = self.call("POST", "/v1/profile/code", token=a["token"])[1]
        b = self.login("dev-profile-b-0005")
        self.assertEqual(self.call("POST", "/v1/profile/peek", {"code": first["code"]},
                                   token=b["token"], address="10.0.5.1")[0], 404)
        self.assertEqual(self.call("POST", "/v1/profile/link", {
            "code": second["code"], "idempotencyKey": key("link-5")}, token=b["token"],
            address="10.0.5.1")[0], 200)
        self.assertEqual(self.call("DELETE", "/v1/account", token=a["token"])[0], 200)
        for table in ("profiles", "profile_codes", "linked_devices"):
            self.assertEqual(self.stack.pg.sql("SELECT count(*) FROM %s WHERE player_id = %s"
                                               % (table, a["playerId"])), [["0"]], table)
        # The linked device falls back to its own account.
        self.assertEqual(self.login("dev-profile-b-0005")["playerId"], b["playerId"])


if __name__ == "__main__":
    common.main()

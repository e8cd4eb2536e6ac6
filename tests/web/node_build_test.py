#!/usr/bin/env python3
"""The game's Node build plays exactly as the page: the page's own build, run headless in
Chromium, plays attempts with the bot; the Node build (skybird-verify.js) plays the same flags,
and both leave the same attempt recording and the same world, bit for bit. The Node build's
replay of the page's recording then reaches the page's height and ends on the page's world, so
what the server's browser verifier judges is what the player's browser played.

    python3 tests/web/node_build_test.py [BUILD_DIR]   (default build-web)

Needs the browser build (tools/web/build.sh), chromium and node; exits 77 when one is missing,
1 on the first check that fails.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import chromium_test  # noqa: E402
import serve  # noqa: E402

# Attempts long enough for the bot's choices to follow every float of the world (a step apart
# and the run goes another way); the second is one the desktop build plays differently.
CASES = [("Level1", 7), ("Level4", 3)]
# In the page's own file system (memory): where its run leaves its files.
PAGE_DIR = "/tmp"


def flags(scene, seed, out):
    return ["--headless", "--lang", "en", "--scene", scene, "--seed", str(seed), "--bot",
            "--record-attempt", out + "/attempt.json", "--dump", out + "/end.json",
            "--data-dir", out + "/data", "--log", out + "/log.txt"]


def page_run(browser, url, scene, seed):
    """The page's build playing FLAGS headless: (recording, end state)."""
    args = flags(scene, seed, PAGE_DIR)
    # The page's script sets window.Module; its arguments are given before it runs.
    browser.send("Page.addScriptToEvaluateOnNewDocument", source="""(() => {
      let m;
      Object.defineProperty(window, 'Module', {configurable: true, get() { return m; },
        set(v) { if (v && !v.arguments) v.arguments = %s; m = v; }});
    })();""" % json.dumps(args))
    browser.send("Page.navigate", url=url)
    done = "typeof FS != 'undefined' && FS.analyzePath(%s).exists" % json.dumps(PAGE_DIR + "/end.json")
    # The run ends with its files, or with an error on the console (the game's messages).
    chromium_test.wait_for("the page's run of %s" % scene, lambda: browser.eval(done) or any(
        line.startswith("skybird:") for line in browser.console), timeout=300, every=0.2)
    if not browser.eval(done):
        raise chromium_test.Fail("the page's run of %s failed: %s" % (scene, browser.console[-3:]))

    def read(name):
        return json.loads(browser.eval("FS.readFile(%s, {encoding: 'utf8'})"
                                       % json.dumps(PAGE_DIR + "/" + name)))
    return read("attempt.json"), read("end.json")


def node_run(node_game, args):
    p = subprocess.run(["node", node_game] + args, capture_output=True, text=True, timeout=300)
    return p.returncode, p.stdout


def same_world(a, b):
    return a["frame"] == b["frame"] and a["objects"] == b["objects"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web")
    site, node_game = os.path.join(build, "site"), os.path.join(build, "skybird-verify.js")
    if not (os.path.exists(os.path.join(site, "index.html")) and os.path.exists(node_game)
            and shutil.which("chromium") and shutil.which("node")):
        print("SKIPPED: needs %s/index.html, %s, chromium and node" % (site, node_game))
        return 77
    server = serve.make_server(site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_port
    profile = tempfile.mkdtemp(prefix="skybird-chromium-node-")
    work = tempfile.mkdtemp(prefix="skybird-node-build-")
    browser = None
    try:
        for scene, seed in CASES:
            # A fresh browser each time: the page's file system and game live once per load.
            browser = chromium_test.Browser(profile, 1280, 720)
            browser.open_page()
            page_rec, page_end = page_run(browser, url, scene, seed)
            browser.close()
            browser = None
            out = os.path.join(work, "%s-%d" % (scene, seed))
            os.makedirs(out)
            code, _ = node_run(node_game, flags(scene, seed, out))
            if code != 0:
                raise chromium_test.Fail("the Node build's run of %s exited %d" % (scene, code))
            with open(os.path.join(out, "attempt.json")) as f:
                node_rec = json.load(f)
            with open(os.path.join(out, "end.json")) as f:
                node_end = json.load(f)
            if node_rec != page_rec:
                raise chromium_test.Fail("%s seed %d: the Node build's recording is not the page's"
                                         % (scene, seed))
            if not same_world(node_end, page_end):
                raise chromium_test.Fail("%s seed %d: the Node build ended on another world than "
                                         "the page" % (scene, seed))
            # The verifier's replay of what the page recorded.
            with open(os.path.join(out, "page-attempt.json"), "w") as f:
                json.dump(page_rec, f)
            replay_end = os.path.join(out, "replay-end.json")
            code, answer = node_run(node_game, [
                "--verify-attempt", os.path.join(out, "page-attempt.json"), "--lang", "en",
                "--dump", replay_end, "--data-dir", os.path.join(out, "replay"),
                "--log", os.path.join(out, "replay.log")])
            answer = json.loads(answer.strip().splitlines()[-1])
            if code != 0 or answer["heightKm"] != page_rec["claimedHeightKm"]:
                raise chromium_test.Fail("%s seed %d: the page's %d km replayed to %r (exit %d)"
                                         % (scene, seed, page_rec["claimedHeightKm"], answer, code))
            with open(replay_end) as f:
                if not same_world(json.load(f), page_end):
                    raise chromium_test.Fail("%s seed %d: the replay of the page's recording "
                                             "ended on another world" % (scene, seed))
            print("node build test: %s seed %d: %d km, %d frames, the same world as the page"
                  % (scene, seed, page_rec["claimedHeightKm"], page_end["frame"]))
        print("node build test: passed")
        return 0
    except chromium_test.Fail as e:
        print("node build test: FAILED: %s" % e, file=sys.stderr)
        if browser:
            print("\n".join(browser.console[-15:]), file=sys.stderr)
        return 1
    finally:
        if browser:
            browser.close()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Makes the browser build's site from what emcc linked: every file that changes from build to
build under a name with its content's hash, precompressed copies beside the files worth it,
the page that names them, the web app manifest, icons and the service worker.

    python3 tools/web/package.py BUILD_DIR [SITE_DIR] [--note TEXT]

BUILD_DIR holds index.html, index.js, index.wasm and index.data; SITE_DIR (default
BUILD_DIR/site) is made afresh. Fonts of the content that the linked package leaves out (the
fonts of other scripts, web/page.cmake) go beside it under hashed names, fetched by the page
after the rest and put in place at their /content path. --note adds a comment to the script (a different build with the
same game, for testing updates). Brotli copies (NAME.br) need the brotli program; gzip copies
(NAME.gz) are always made. The site serves from any static host (README).
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WEB = os.path.join(ROOT, "web")
BUILT = ["index.js", "index.wasm", "index.data"]
# Copied as they are, under their own names (the service worker keeps them too).
STATIC = ["manifest.webmanifest", "icons/favicon.ico", "icons/icon-16.png", "icons/icon-32.png",
          "icons/icon-48.png", "icons/icon-180.png", "icons/icon-192.png", "icons/icon-512.png",
          "icons/maskable-512.png"]
COMPRESSED = (".js", ".wasm", ".data", ".html", ".webmanifest", ".ico", ".ttf", ".otf")
FONTS = os.path.join(ROOT, "content", "fonts")


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:16]


def compress(path, brotli):
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))
    if brotli:
        subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)
    else:
        print("package: no brotli program: gzip copies only (apt-get install brotli)",
              file=sys.stderr)


def late_fonts(script):
    """The content's fonts that the package the script loads does not hold: {name: path}."""
    packed = set(re.findall(r'"filename":\s*"(/content/fonts/[^"]+)"', script))
    if not packed:
        return None
    return {n: os.path.join(FONTS, n) for n in sorted(os.listdir(FONTS))
            if n.endswith((".ttf", ".otf")) and f"/content/fonts/{n}" not in packed}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("site", nargs="?")
    ap.add_argument("--note")
    a = ap.parse_args()
    site = a.site or os.path.join(a.build, "site")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, "icons"))
    brotli = shutil.which("brotli")

    files = {}
    for name in BUILT:
        with open(os.path.join(a.build, name), "rb") as f:
            data = f.read()
        if a.note and name == "index.js":
            data += f"\n// {a.note}\n".encode()
        stem, ext = os.path.splitext(name)
        hashed = f"{stem}.{content_hash(data)}{ext}"
        with open(os.path.join(site, hashed), "wb") as f:
            f.write(data)
        files[name] = {"url": hashed, "size": len(data)}
        if name == "index.js":
            late = late_fonts(data.decode("utf-8", "replace"))
            if late is None:
                print("package: the script names no fonts of the content package", file=sys.stderr)
                return 1
    # Fetched once the rest is in ("later"), then written at "path".
    os.makedirs(os.path.join(site, "fonts"))
    for name, source in late.items():
        with open(source, "rb") as f:
            data = f.read()
        stem, ext = os.path.splitext(name)
        hashed = f"fonts/{stem}.{content_hash(data)}{ext}"
        with open(os.path.join(site, hashed), "wb") as f:
            f.write(data)
        files[name] = {"url": hashed, "size": len(data), "later": True,
                       "path": f"/content/fonts/{name}"}
    version = content_hash("".join(files[n]["url"] for n in sorted(files)).encode())

    for name in STATIC:
        target = "favicon.ico" if name.endswith("favicon.ico") else name
        shutil.copyfile(os.path.join(WEB, name), os.path.join(site, target))

    with open(os.path.join(a.build, "index.html"), encoding="utf-8") as f:
        page = f.read()
    build = {"version": version, "files": files}
    loader = f"<script>skybirdLoad({json.dumps(build)});</script>"
    page, count = re.subn(r'<script[^>]*src="index\.js"[^>]*></script>', loader, page)
    if count != 1:
        print("package: the linked page has no script tag for index.js", file=sys.stderr)
        return 1
    # The build's files are asked for while the page's head is read, before its body and
    # scripts: the loader's own fetches (same mode, so the same requests) find them under way.
    hints = "".join(f'<link rel="preload" href="{files[n]["url"]}" as="fetch" crossorigin>\n'
                    for n in ("index.wasm", "index.data", "index.js"))
    page, count = re.subn(r"</head>", lambda m: hints + m.group(0), page, count=1)
    if count != 1:
        print("package: the linked page has no head", file=sys.stderr)
        return 1
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)

    keep = ["index.html"] + [f["url"] for f in files.values()] + [
        "favicon.ico" if n.endswith("favicon.ico") else n for n in STATIC]
    with open(os.path.join(WEB, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("SKYBIRD_VERSION", json.dumps(version)).replace(
        "SKYBIRD_FILES", json.dumps(keep))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    for root, _, names in os.walk(site):
        for n in names:
            if n.endswith(COMPRESSED):
                compress(os.path.join(root, n), brotli)
    sizes = {k: os.path.getsize(os.path.join(site, v["url"] + (".br" if brotli else ".gz")))
             for k, v in files.items()}
    print(f"web site: {site} (build {version}; compressed " +
          ", ".join(f"{k} {sizes[k] / 1e6:.2f} MB" for k in BUILT) +
          f", fonts fetched after them {sum(sizes[k] for k in late) / 1e6:.2f} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the browser build's icons into web/icons/ from the game's own art: the sparrow
(content/sprites/game/bird_0_a.svg) on the menu's sky, drawn by headless Chromium.

    python3 tools/web/icons.py

Run it again when the bird's art changes, and check the output in. Sizes: 16, 32, 48 (the
favicon.ico), 180 (a home screen on iOS), 192 and 512 (the manifest), and a maskable 512 whose
bird keeps inside the middle 80 % that every launcher's mask leaves.
"""
import base64
import os
import struct
import sys
import tempfile
import shutil
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_test as ct  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BIRD = os.path.join(ROOT, "content", "sprites", "game", "bird_0_a.svg")
OUT = os.path.join(ROOT, "web", "icons")
PAGE = 512  # CSS pixels of the drawn icon; each size is a scaled screenshot of it

# (file, size, share of the icon's width the bird takes, rounded corners)
ICONS = [("icon-16.png", 16, 0.96, False), ("icon-32.png", 32, 0.92, False),
         ("icon-48.png", 48, 0.9, False), ("icon-180.png", 180, 0.8, False),
         ("icon-192.png", 192, 0.8, True), ("icon-512.png", 512, 0.8, True),
         ("maskable-512.png", 512, 0.62, False)]


def page(bird_share, rounded):
    with open(BIRD, "rb") as f:
        svg = base64.b64encode(f.read()).decode()
    radius = "22%" if rounded else "0"
    return f"""<!doctype html><html><body style="margin:0;background:transparent">
<div style="width:{PAGE}px;height:{PAGE}px;border-radius:{radius};overflow:hidden;
 background:linear-gradient(#2f86de 0%,#6ab8f5 62%,#9fdcff 62%,#9fdcff 66%,#5cb83c 66%,#3f9a2a 100%);
 display:flex;align-items:center;justify-content:center">
<img src="data:image/svg+xml;base64,{svg}" style="width:{bird_share * 100}%"></div></body></html>"""


def ico(pngs):
    """A .ico file holding PNG images (each (size, bytes)), as every browser reads them."""
    head = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(head) + 16 * len(pngs)
    entries, blobs = b"", b""
    for size, data in pngs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return head + entries + blobs


def main():
    os.makedirs(OUT, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="skybird-icons-")
    b = ct.Browser(profile, PAGE, PAGE)
    small = []
    try:
        b.open_page()
        b.send("Emulation.setDefaultBackgroundColorOverride", color={"r": 0, "g": 0, "b": 0, "a": 0})
        b.send("Emulation.setDeviceMetricsOverride", width=PAGE, height=PAGE, deviceScaleFactor=1,
               mobile=False)
        for name, size, share, rounded in ICONS:
            html = page(share, rounded)
            b.send("Page.navigate", url="data:text/html;base64," + base64.b64encode(html.encode()).decode())
            time.sleep(0.5)
            data = base64.b64decode(b.send(
                "Page.captureScreenshot", format="png",
                clip={"x": 0, "y": 0, "width": PAGE, "height": PAGE, "scale": size / PAGE})["data"])
            with open(os.path.join(OUT, name), "wb") as f:
                f.write(data)
            if size <= 48:
                small.append((size, data))
            print(f"{name}: {size}x{size}, {len(data)} bytes")
        with open(os.path.join(OUT, "favicon.ico"), "wb") as f:
            f.write(ico(small))
    finally:
        b.close()
        shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Figures of the web page, from one run of headless Chromium on this machine:
the folder's compressed transfer size, the time from navigation to the first
frame, and the browser's CPU per frame at 1920 x 1080 with 5000 stars as a
ratio to a floor page that clears and puts the whole canvas every frame, the
two measured in turn in the same run; beside them a page that puts one pixel a
frame, which is what the browser's showing of any frame costs.
Usage: bench_web.py [SECONDS] [ROUNDS] [STARS]"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "web"))
import webbed  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def process_tree(root):
    """The process and all its descendants."""
    parents = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                parents[int(entry.name)] = int(fields[1])
            except (OSError, IndexError):
                pass
    tree, grew = {root}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, IndexError):
            pass
    return total / TICK


def transfer_size(site):
    rows = []
    for f in sorted(site.iterdir()):
        data = f.read_bytes()
        rows.append((f.name, len(data), len(gzip.compress(data, 9))))
    return rows


def first_frame_ms(url, rounds):
    times = []
    for _ in range(rounds):
        browser = webbed.chromium(1280, 800)
        try:
            browser.get(url)
            webbed.wait_for(lambda: browser.execute_script(
                "return window.cosmara && window.cosmara.firstFrameAt"), what="the first frame")
            # performance.now() counts from the start of the navigation.
            times.append(browser.execute_script("return window.cosmara.firstFrameAt"))
        finally:
            browser.quit()
    return times


def cpu_per_frame(browser, url, seconds):
    browser.get(url)
    webbed.wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames > 10"),
                    what="frames")
    size = browser.execute_script("return window.cosmara.size")
    if size != [1920, 1080]:
        raise SystemExit(f"the canvas is {size}, not 1920 x 1080")
    pids = process_tree(browser.service.process.pid)
    frames0, cpu0 = browser.execute_script("return window.cosmara.frames"), cpu_seconds(pids)
    time.sleep(seconds)
    frames1, cpu1 = browser.execute_script("return window.cosmara.frames"), cpu_seconds(pids)
    return (cpu1 - cpu0) * 1000 / max(frames1 - frames0, 1), (frames1 - frames0) / seconds


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    stars = int(sys.argv[3]) if len(sys.argv) > 3 else 5000
    if not (webbed.SITE / "index.html").exists():
        raise SystemExit(f"no page in {webbed.SITE}: cmake --preset web && cmake --build --preset web")

    rows = transfer_size(webbed.SITE)
    print("transfer size, gzip -9:")
    for name, raw, packed in rows:
        print(f"  {name:14} {raw:8d} bytes  {packed:8d} compressed")
    print(f"  {'total':14} {sum(r[1] for r in rows):8d} bytes  {sum(r[2] for r in rows):8d} compressed"
          f" ({sum(r[2] for r in rows) / 1024:.1f} KiB)")

    with tempfile.TemporaryDirectory() as folder:
        served = Path(folder)
        for f in webbed.SITE.iterdir():
            shutil.copy(f, served / f.name)
        shutil.copy(Path(__file__).with_name("floor.html"), served / "floor.html")
        with webbed.serve(served) as url:
            times = first_frame_ms(url + f"?stars={stars}", max(rounds, 5))
            print(f"navigation to first frame: median {statistics.median(times):.0f} ms "
                  f"({', '.join(f'{t:.0f}' for t in times)})")

            browser = webbed.chromium(1920, 1080)
            try:
                browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
                ratios, own = [], []
                for r in range(rounds):
                    page, page_rate = cpu_per_frame(
                        browser, url + f"index.html?stars={stars}&color=1&rotate=1&lang=en", seconds)
                    # The panel stays: it is what a visitor sees.
                    floor, floor_rate = cpu_per_frame(browser, url + "floor.html", seconds)
                    pixel, _ = cpu_per_frame(browser, url + "floor.html?pixel", seconds)
                    ratios.append(page / floor)
                    own.append((page - pixel) / max(floor - pixel, 1e-9))
                    print(f"round {r + 1}: page {page:.2f} ms CPU a frame ({page_rate:.1f} frames/s), "
                          f"floor {floor:.2f} ms ({floor_rate:.1f} frames/s), one pixel a frame {pixel:.2f} ms;"
                          f" ratio {page / floor:.2f}, beyond the one-pixel page {own[-1]:.2f}")
                print(f"CPU per frame at 1920 x 1080, {stars} stars, as a ratio to the floor page: "
                      f"median {statistics.median(ratios):.2f}; of what each costs beyond showing one pixel "
                      f"a frame: median {statistics.median(own):.2f}")
            finally:
                browser.quit()


if __name__ == "__main__":
    main()

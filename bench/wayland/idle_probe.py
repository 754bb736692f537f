"""Figures of cosmara-wayland --idle on real headless desktops (tests/wayland/compositors.py).
A measurement, not a test: it prints what it saw and asserts nothing.
    idle_probe.py latency            on each desktop that tells idle: from the desktop's
                                     word (or, on GNOME, the first surface made) to
                                     the first star frame on every output
    idle_probe.py cpu [seconds]      on sway: CPU while waiting, while the saver's
                                     surfaces are out of sight, and while it shows
    idle_probe.py soak [rounds]      on sway with two outputs: rounds of idle, saver,
                                     button; the second output unplugged and plugged
                                     back every 20 rounds; memory and descriptors
The program is build/linux/wayland/cosmara-wayland unless COSMARA_WAYLAND_BIN names another.
"""
import os
import re
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests/wayland"))
from compositors import COMPOSITORS, Sway, wait_for  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def ticks(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def resident_kb(pid):
    return int(re.search(r"VmRSS:\s+(\d+)", Path(f"/proc/{pid}/status").read_text()).group(1))


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def latency():
    """WAYLAND_DEBUG stamps each message in milliseconds: the idle event (or GNOME's
    first new surface), then on each surface the second buffer attached, the first
    with stars after the black one."""
    print("desktop      idle told by                    to the first star frame on every output")
    for name, kind in COMPOSITORS.items():
        if not kind.idle or kind.missing():
            continue
        desktop = kind()
        try:
            runs = []
            for _ in range(3):
                saver = desktop.saver(["--idle", "1"], dict(desktop.env, WAYLAND_DEBUG="1"))
                time.sleep(4)
                saver.process.send_signal(signal.SIGTERM)
                saver.end()
                log = saver.output()[1]
                runs.append(first_stars_after_idle(log))
                if "key" in desktop.inputs:
                    desktop.give("key")
            shown = ", ".join(f"{r:.0f} ms" if r is not None else "none" for r in runs)
            print(f"{name:12} {kind.idle:31} {shown}")
        finally:
            desktop.stop()


def first_stars_after_idle(log):
    stamp = r"\[\s*(\d+\.\d+)\]"
    start = re.search(stamp + r"\s+(?:ext_idle_notification_v1@\d+\.idled|org_kde_kwin_idle_timeout@\d+\.idle)\(",
                      log)
    if not start:
        start = re.search(stamp + r"\s+-> wl_compositor@\d+\.create_surface", log)
    if not start:
        return None
    attaches = {}
    for at, surface in re.findall(stamp + r"\s+-> wl_surface@(\d+)\.attach\(", log):
        attaches.setdefault(surface, []).append(float(at))
    seconds = [times[1] for times in attaches.values() if len(times) > 1]
    return max(seconds) - float(start.group(1)) if seconds else None


def print_cpu(process, seconds, what):
    """Measures the CPU `process` uses over the next `seconds` and prints it a second."""
    before = ticks(process.pid)
    time.sleep(seconds)
    used = ticks(process.pid) - before
    print(f"{what + f', {seconds:g} s:':52}{used * 1000 / TICK / seconds:6.2f} ms of CPU a second")


def cpu(seconds):
    shown_for = min(seconds, 20)
    sway = Sway()
    try:
        waiting = sway.saver(["--idle", "3600"])
        time.sleep(2)
        print_cpu(waiting.process, seconds, "waiting (--idle 3600)")
        waiting.kill()

        shown = sway.saver([])
        time.sleep(2)
        print_cpu(shown.process, shown_for, "showing on two outputs (5000 stars each)")
        shown.kill()

    finally:
        sway.stop()
    # Out of sight: a full-screen window on one output, its workspace switched away
    # (sway 1.7's headless outputs cannot be powered down).
    sway = Sway(outputs=1)
    try:
        sway.output("HEADLESS-1", 640, 480, 0, 0)
        shown = sway.saver([], dict(sway.env, COSMARA_WAYLAND_SHELL="xdg"))
        time.sleep(2)
        print_cpu(shown.process, shown_for, "showing on one output of 640 x 480")
        sway.msg("workspace", "9")
        time.sleep(2)
        print_cpu(shown.process, seconds / 2, "the same, out of sight")
        shown.kill()
    finally:
        sway.stop()


def soak(rounds):
    sway = Sway()
    first = sway.outputs()[0]
    second = sway.outputs()[1].name
    empty = bytes(sway.background())

    def shown():
        return sway.shot(first).pixels.count(empty) < 3000

    def hidden():
        return sway.shot(first).pixels.count(empty) > 100000

    try:
        saver = sway.saver(["--idle", "1"])
        pointer = sway.motions()
        missed, after_first, seen = [], None, []
        started = time.monotonic()
        for round_ in range(1, rounds + 1):
            if round_ % 20 == 0:
                sway.msg("output", second, "disable")
            elif round_ % 20 == 1 and round_ > 1:
                sway.msg("output", second, "enable")
            ok = wait_for(shown, timeout=10, step=0.05)
            pointer.process.stdin.write("click\n")
            pointer.process.stdin.flush()
            pointer.process.stdout.readline()
            ok = ok and wait_for(hidden, timeout=10, step=0.05)
            if not ok or not saver.running():
                missed.append(round_)
            time.sleep(0.2)
            state = resident_kb(saver.process.pid), descriptors(saver.process.pid)
            if round_ == 1:
                after_first = state
            seen.append(state)
        pointer.close()
        elapsed = time.monotonic() - started
        print(f"{rounds} rounds in {elapsed:.0f} s; missed: {missed or 'none'}; still running: {saver.running()}")
        print(f"after round 1:   {after_first[0]} kB resident, {after_first[1]} descriptors")
        print(f"after round {rounds}: {seen[-1][0]} kB resident, {seen[-1][1]} descriptors")
        print(f"largest on the way: {max(s[0] for s in seen)} kB, {max(s[1] for s in seen)} descriptors")
        saver.process.send_signal(signal.SIGTERM)
        print("ended with", saver.end())
    finally:
        sway.stop()


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "latency":
        latency()
    elif what == "cpu":
        cpu(float(sys.argv[2]) if len(sys.argv) > 2 else 60)
    elif what == "soak":
        soak(int(sys.argv[2]) if len(sys.argv) > 2 else 200)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()

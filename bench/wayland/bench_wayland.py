"""CPU per frame of cosmara-wayland plus the compositor, as a ratio to a floor client
that redraws and damages its whole buffer every frame, on the same headless sway
(one 1920 x 1080 output, pixman renderer). Run by scripts/bench-wayland.sh; a
measurement, not a test: it asserts nothing.
    bench_wayland.py PROGRAM FLOOR [seconds] [rounds] [stars]
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests/wayland"))
from compositors import Sway  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def ticks(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def measure(sway, command, seconds):
    """Milliseconds of CPU a frame: the client's and the compositor's, and the frames."""
    with tempfile.TemporaryFile() as err:
        client = subprocess.Popen(command, env=sway.env, stdout=subprocess.DEVNULL, stderr=err,
                                  start_new_session=True)
        time.sleep(2)
        err.seek(0, os.SEEK_END)
        start = err.tell()
        before = ticks(client.pid), ticks(sway.process.pid)
        time.sleep(seconds)
        after = ticks(client.pid), ticks(sway.process.pid)
        err.seek(start)
        rates = [float(r) for r in re.findall(rb"FPS: ([0-9.]+)", err.read())]
        client.send_signal(signal.SIGTERM)
        client.wait(timeout=10)
    frames = sum(rates) * seconds / max(len(rates), 1)
    own = (after[0] - before[0]) * 1000 / TICK / frames
    server = (after[1] - before[1]) * 1000 / TICK / frames
    return own, server, frames / seconds


def main():
    program, floor = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    stars = sys.argv[5] if len(sys.argv) > 5 else "5000"
    sway = Sway(outputs=1)
    try:
        sway.output("HEADLESS-1", 1920, 1080, 0, 0)
        results = {"floor": [], "cosmara": []}
        for _ in range(rounds):
            results["floor"].append(measure(sway, [floor, "40000"], seconds))
            results["cosmara"].append(measure(sway, [program, "--stars", stars, "--fps"], seconds))
        print(f"1920 x 1080, {stars} stars, --delay 40000, {rounds} rounds of {seconds:g} s, headless sway (pixman)")
        print("client            ms per frame: client + sway = total   frames/s")
        total = {}
        for name, runs in results.items():
            own = sum(r[0] for r in runs) / len(runs)
            server = sum(r[1] for r in runs) / len(runs)
            rate = sum(r[2] for r in runs) / len(runs)
            total[name] = own + server
            print(f"{name:16} {own:8.2f} + {server:6.2f} = {own + server:6.2f}   {rate:6.1f}")
        print(f"cosmara-wayland / floor: {total['cosmara'] / total['floor']:.2f}")
    finally:
        sway.stop()


if __name__ == "__main__":
    main()

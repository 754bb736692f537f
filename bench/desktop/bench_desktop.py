"""The settings window's figures, on one headless sway whose output is the window's
default size (480 x 720), GSK_RENDERER=cairo unless the environment names another:
  cpu     CPU of cosmara-settings while its preview runs, as a ratio to the floor
          (Floor.c: a GTK 4 window given a new picture of the preview's size at the same
          rate), both measured in the same run, rounds alternating
  start   time from starting the program to the first frame with the preview on screen
  memory  resident memory after 1 minute and after MINUTES minutes
A measurement, not a test.
  bench_desktop.py SETTINGS FLOOR cpu [SECONDS] [ROUNDS] | start [TIMES] | memory [MINUTES]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "desktop"))
from conftest import Sway, give_to_nobody, session_bus  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


class Desktop:
    def __init__(self):
        self.sway = Sway(outputs=1)
        self.sway.output("HEADLESS-1", 480, 720, 0, 0)
        self.bus = session_bus(self.sway)
        self.config = Path(tempfile.mkdtemp(prefix="cosmara-bench-config-"))
        give_to_nobody(self.config)
        self.env = dict(self.sway.env, XDG_CONFIG_HOME=str(self.config),
                        GSK_RENDERER=os.environ.get("GSK_RENDERER", "cairo"))

    def start(self, program, **env):
        # The program itself, not setpriv, is the process measured.
        process = subprocess.Popen(self.sway.client([program]), env=dict(self.env, **env), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return process

    def stop(self):
        if self.bus:
            os.kill(self.bus, 15)
        self.sway.stop()


def measure_cpu(desktop, program, seconds):
    process = desktop.start(program)
    time.sleep(2)
    before = cpu_seconds(process.pid)
    time.sleep(seconds)
    used = cpu_seconds(process.pid) - before
    process.terminate()
    process.wait()
    return used / seconds


def main():
    settings, floor, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    desktop = Desktop()
    renderer = desktop.env["GSK_RENDERER"]
    try:
        if mode == "cpu":
            seconds, rounds = (args + [10, 3][len(args):])[:2]
            window, yardstick = [], []
            for _ in range(int(rounds)):
                yardstick.append(measure_cpu(desktop, floor, seconds))
                window.append(measure_cpu(desktop, settings, seconds))
            w, f = statistics.median(window), statistics.median(yardstick)
            print(f"CPU, GSK_RENDERER={renderer}, {int(rounds)} rounds of {seconds:g} s: window {100 * w:.2f} %, "
                  f"floor {100 * f:.2f} % of one core; ratio {w / f:.2f} "
                  f"(window {' '.join(f'{100 * x:.2f}' for x in window)}; "
                  f"floor {' '.join(f'{100 * x:.2f}' for x in yardstick)})")
        elif mode == "start":
            times = []
            for _ in range(int(args[0] if args else 5)):
                started = time.monotonic()
                process = desktop.start(settings, COSMARA_SETTINGS_TIMING="1")
                line = process.stdout.readline().split()
                times.append(float(line[-1]) - started)
                process.terminate()
                process.wait()
            print(f"start to first preview frame, GSK_RENDERER={renderer}: median {statistics.median(times):.3f} s "
                  f"({' '.join(f'{t:.3f}' for t in times)})")
        elif mode == "memory":
            minutes = args[0] if args else 10
            process = desktop.start(settings)
            time.sleep(60)
            first = resident_kib(process.pid)
            time.sleep(60 * (minutes - 1))
            last = resident_kib(process.pid)
            process.terminate()
            process.wait()
            print(f"resident memory, GSK_RENDERER={renderer}: {first} KiB after 1 min, {last} KiB after "
                  f"{minutes:g} min ({last - first:+d} KiB)")
        else:
            raise SystemExit(__doc__)
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()

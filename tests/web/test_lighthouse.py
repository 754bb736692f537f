"""The page as the web's own audit sees it: Lighthouse (the version pinned in
tests/web/lighthouse, installed by scripts/web-test.sh into build/lighthouse)
with its default settings, a phone on a slowed network and processor, in
Debian's Chromium, the shipped folder served by a plain static server on
127.0.0.1."""
import json
import os
import statistics
import subprocess
import time
from pathlib import Path

import pytest

import webbed

AUDIT = Path(os.environ.get("COSMARA_LIGHTHOUSE", webbed.ROOT / "build" / "lighthouse"))
LIGHTHOUSE = AUDIT / "node_modules" / ".bin" / "lighthouse"
# Every run must reach these, but for performance, which follows how busy
# the machine is: there the median of the runs, as Lighthouse's own advice on
# variable scores has it.
GOALS = {"performance": 0.95, "accessibility": 1.0, "best-practices": 1.0, "seo": 1.0}
RUNS = 3


def audit(url, report):
    started = time.monotonic()
    run = subprocess.run(
        [str(LIGHTHOUSE), url, "--quiet", "--no-enable-error-reporting", "--output=json",
         f"--output-path={report}", "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
        env={**os.environ, "CHROME_PATH": "/usr/bin/chromium"}, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, f"Lighthouse failed ({run.returncode}): {run.stderr[-2000:]}"
    return json.loads(report.read_text()), time.monotonic() - started


def short_of_full_marks(report):
    """The audits of the four categories that did not get full marks."""
    counted = {ref["id"] for name in GOALS for ref in report["categories"][name]["auditRefs"] if ref["weight"] > 0}
    return sorted(f"{key} {audit['score']}" for key, audit in report["audits"].items()
                  if key in counted and audit["score"] is not None and audit["score"] < 1)


def test_lighthouse_gives_the_page_its_goals(tmp_path):
    if not LIGHTHOUSE.exists():
        why = f"no Lighthouse in {AUDIT} (scripts/web-test.sh installs it with npm)"
        if os.environ.get("COSMARA_LIGHTHOUSE_REQUIRED"):
            pytest.fail(why)
        pytest.skip(why)
    runs = []
    with webbed.serve() as url:
        for i in range(RUNS):
            runs.append(audit(url, tmp_path / f"run-{i}.json"))
    scores = {name: [report["categories"][name]["score"] for report, _ in runs] for name in GOALS}
    seconds = [round(took, 1) for _, took in runs]
    # Lighthouse's measure of how fast the machine was at each run's start:
    # a busy machine gives a low one, and a lower performance score.
    speed = [round(report["environment"]["benchmarkIndex"]) for report, _ in runs]
    summary = (f"Lighthouse {runs[0][0]['lighthouseVersion']} on node {node_version()}, {RUNS} runs of "
               f"{', '.join(map(str, seconds))} s (benchmark index {', '.join(map(str, speed))}): " +
               "; ".join(f"{name} {' '.join(f'{s:.2f}' for s in values)}" for name, values in scores.items()))
    (AUDIT / "scores.txt").write_text(summary + "\n")
    print(summary)
    short = "\n".join(f"run {i}: {', '.join(short_of_full_marks(report))}" for i, (report, _) in enumerate(runs))
    assert statistics.median(scores["performance"]) >= GOALS["performance"], f"{summary}\n{short}"
    for name in ("accessibility", "best-practices", "seo"):
        assert min(scores[name]) >= GOALS[name], f"{summary}\n{short}"


def node_version():
    return subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip()

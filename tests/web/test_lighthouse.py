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
CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]
RUNS = 3
# A page with a heading and a line of text: what Lighthouse gives any page on
# this machine now, the baseline the page's performance is reported against.
PLAIN_PAGE = """<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>Plain page</title>
<meta name="description" content="A heading and a line of text."></head>
<body><h1>Plain page</h1><p>A heading and a line of text.</p></body></html>"""


def audit(url, report):
    started = time.monotonic()
    run = subprocess.run(
        [str(LIGHTHOUSE), url, "--quiet", "--no-enable-error-reporting", "--output=json",
         f"--output-path={report}", "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
        env={**os.environ, "CHROME_PATH": "/usr/bin/chromium"}, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, f"Lighthouse failed ({run.returncode}): {run.stderr[-2000:]}"
    result = json.loads(report.read_text())
    result["seconds"] = time.monotonic() - started
    return result


def short_of_full_marks(report, categories):
    """The audits of those categories that did not get full marks."""
    counted = {ref["id"] for name in categories for ref in report["categories"][name]["auditRefs"]
               if ref["weight"] > 0}
    return sorted(f"{key} {audit['score']}" for key, audit in report["audits"].items()
                  if key in counted and audit["score"] is not None and audit["score"] < 1)


def node_version():
    return subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip()


@pytest.fixture(scope="module")
def reports(tmp_path_factory):
    """RUNS audits of the page, and the line that sums them up (also left in
    build/lighthouse/scores.txt for the stage to print)."""
    if not LIGHTHOUSE.exists():
        why = f"no Lighthouse in {AUDIT} (scripts/web-test.sh installs it with npm)"
        if os.environ.get("COSMARA_LIGHTHOUSE_REQUIRED"):
            pytest.fail(why)
        pytest.skip(why)
    folder = tmp_path_factory.mktemp("lighthouse")
    with webbed.serve() as url:
        runs = [audit(url, folder / f"run-{i}.json") for i in range(RUNS)]
    # Lighthouse's measure of how fast the machine was at each run's start:
    # a busy machine gives a low one, and a lower performance score.
    summary = (f"Lighthouse {runs[0]['lighthouseVersion']} on node {node_version()}, {RUNS} runs of "
               f"{', '.join(str(round(r['seconds'], 1)) for r in runs)} s (benchmark index "
               f"{', '.join(str(round(r['environment']['benchmarkIndex'])) for r in runs)}): " +
               "; ".join(f"{name} {' '.join(format(r['categories'][name]['score'], '.2f') for r in runs)}"
                         for name in CATEGORIES))
    (AUDIT / "scores.txt").write_text(summary + "\n")
    print(summary)
    return runs, summary


def test_accessibility_best_practices_and_seo_get_full_marks_in_every_run(reports):
    runs, summary = reports
    categories = ["accessibility", "best-practices", "seo"]
    short = [short_of_full_marks(report, categories) for report in runs]
    assert short == [[]] * len(runs), summary


def test_performance_is_measured_beside_a_plain_page(reports, tmp_path, record_testsuite_property):
    # The score is a measure of time on this machine and follows how busy it
    # is, so it is reported, never asserted: the median of the runs (as
    # Lighthouse's own advice on variable scores has it) beside a plain page's
    # score taken in the same run. The goal is 0.95.
    runs, summary = reports
    median = statistics.median(report["categories"]["performance"]["score"] for report in runs)
    (tmp_path / "index.html").write_text(PLAIN_PAGE)
    with webbed.serve(tmp_path) as url:
        plain = audit(url, tmp_path / "plain.json")
    plain_score = plain["categories"]["performance"]["score"]
    warnings = sorted({warning for report in runs for warning in report.get("runWarnings", [])})
    line = (f"Lighthouse performance: median {median:.2f} (goal 0.95), a plain page in the same run "
            f"{plain_score:.2f}, ratio {median / plain_score:.2f}" +
            "".join(f"; run {i} short in {', '.join(short_of_full_marks(report, ['performance']))}"
                    for i, report in enumerate(runs) if median < 0.95) +
            "".join(f"; Lighthouse: {warning}" for warning in warnings))
    record_testsuite_property("lighthouse_performance_median", f"{median:.2f}")
    record_testsuite_property("lighthouse_plain_page_performance", f"{plain_score:.2f}")
    with open(AUDIT / "scores.txt", "a") as scores:
        scores.write(line + "\n")
    print(line)
    assert all(report["categories"]["performance"]["score"] is not None for report in runs), summary

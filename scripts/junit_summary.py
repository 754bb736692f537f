#!/usr/bin/env python3
"""Adds up JUnit XML reports (ctest's and pytest's) into one closing line.

Usage: junit_summary.py [--broken N] REPORT...

Prints one line per report and one per reason for skipped cases, then
"N passed, M failed" alone on the last line, with ", K skipped" when any were. --broken
counts stages that could not produce a report (a build that failed) as failures. Exits
non-zero when anything failed or a report is missing or unreadable.
"""
import sys
from collections import Counter
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def count(report, reasons):
    """(passed, failed, skipped) of one report, judged test case by test case; the reason
    of each skipped case is counted in `reasons`."""
    passed = failed = skipped = 0
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        tags = {child.tag for child in case}
        if tags & {"failure", "error"}:
            failed += 1
        elif "skipped" in tags:
            skipped += 1
            why = case.find("skipped").get("message") or "no reason given"
            # pytest puts the test file and line before the reason.
            reasons[why.split(": ", 1)[-1] if why.startswith("tests/") else why] += 1
        else:
            passed += 1
    return passed, failed, skipped


def main(args):
    broken = 0
    if len(args) >= 2 and args[0] == "--broken":
        broken = int(args[1])
        args = args[2:]
    passed, failed, skipped = 0, broken, 0
    reasons = Counter()
    for name in args:
        report = Path(name)
        try:
            p, f, s = count(report, reasons)
        except (OSError, ElementTree.ParseError) as error:
            print(f"{report.name}: unreadable ({error})")
            failed += 1
            continue
        print(f"{report.stem}: {p} passed, {f} failed, {s} skipped")
        passed, failed, skipped = passed + p, failed + f, skipped + s
    if broken:
        print(f"{broken} stage(s) failed before they could run their tests")
    for why, n in sorted(reasons.items()):
        print(f"skipped {n}: {why}")
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

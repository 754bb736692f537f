"""scripts/wine-run.sh, which starts every Windows program of the tests: it starts a
program a second time only when Wine failed before the program ran (exit code 1 and not
one byte of output), says so, and notes it for the test command's summary. Wine itself is
stood in for by a loader that behaves as told, one way per start."""
import os
import subprocess
import tempfile

import pytest

from conftest import WINE_RUN, seconds

RETRY_LINE = "wine: start failed before the program ran (exit 1, no output); starting it again"

# How the stand-in loader behaves at each start: (exit code, stdout, stderr).
SILENT_FAILURE = (1, "", "")
RAN = (0, "ran\n", "")
FAILED_WITH_MESSAGE = (1, "", "it went wrong\n")
FAILED_WITH_OUTPUT = (1, "half a result\n", "")
OTHER_SILENT_EXIT = (2, "", "")

# (id, behaviour per start, exit code of the launcher, starts made, retried)
CASES = [
    ("ran", [RAN], 0, 1, False),
    ("silent-failure-then-ran", [SILENT_FAILURE, RAN], 0, 2, True),
    ("silent-failure-twice", [SILENT_FAILURE, SILENT_FAILURE, RAN], 1, 2, True),
    ("failure-with-a-message", [FAILED_WITH_MESSAGE, RAN], 1, 1, False),
    ("failure-with-output", [FAILED_WITH_OUTPUT, RAN], 1, 1, False),
    ("another-silent-exit-code", [OTHER_SILENT_EXIT, RAN], 2, 1, False),
]

LOADER = """#!/bin/sh
n=$(($(cat "$PLAN/count") + 1))
echo "$n" >"$PLAN/count"
cat "$PLAN/out$n"
cat "$PLAN/err$n" >&2
exit "$(cat "$PLAN/code$n")"
"""


@pytest.fixture
def loader(tmp_path):
    """Writes the plan of starts and returns the environment that makes the launcher use
    the stand-in loader."""
    def plan(behaviours):
        (tmp_path / "count").write_text("0")
        for n, (code, out, err) in enumerate(behaviours, 1):
            (tmp_path / f"code{n}").write_text(str(code))
            (tmp_path / f"out{n}").write_text(out)
            (tmp_path / f"err{n}").write_text(err)
        script = tmp_path / "wine64"
        script.write_text(LOADER)
        script.chmod(0o755)
        env = dict(os.environ, COSMARA_WINE64=str(script), PLAN=str(tmp_path),
                   COSMARA_RETRY_LOG=str(tmp_path / "retries.log"))
        return env

    return plan


def starts(tmp_path):
    return int((tmp_path / "count").read_text())


def retries(tmp_path):
    log = tmp_path / "retries.log"
    return log.read_text().splitlines() if log.exists() else []


@pytest.mark.parametrize("behaviours, code, made, retried", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_through_pipes(loader, tmp_path, behaviours, code, made, retried):
    result = subprocess.run([str(WINE_RUN), "prog.exe", "an argument"], env=loader(behaviours),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=seconds(60))
    assert (result.returncode, starts(tmp_path)) == (code, made)
    assert (RETRY_LINE in result.stderr) == retried
    assert len(retries(tmp_path)) == int(retried)
    # What the program printed is passed on, from the start that counted.
    last = behaviours[made - 1]
    assert result.stdout == last[1]
    assert result.stderr.replace(RETRY_LINE + ": prog.exe an argument\n", "") == last[2]


@pytest.mark.parametrize("behaviours, code, made, retried", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_into_a_log_that_already_holds_lines(loader, tmp_path, behaviours, code, made, retried):
    """The end-to-end tests' logs: the output is judged by what this start added."""
    with tempfile.TemporaryFile() as log:
        log.write(b"an earlier line\n")
        log.flush()
        result = subprocess.run([str(WINE_RUN), "prog.exe"], env=loader(behaviours), stdin=subprocess.DEVNULL,
                                stdout=log, stderr=subprocess.STDOUT, timeout=seconds(60))
        log.seek(0)
        text = log.read().decode()
    assert (result.returncode, starts(tmp_path)) == (code, made)
    assert text.startswith("an earlier line\n")
    assert (RETRY_LINE in text) == retried
    assert len(retries(tmp_path)) == int(retried)

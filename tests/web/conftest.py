"""Fixtures of the browser tests: the built page served on 127.0.0.1, and a
headless Chromium for each test (its own profile, so nothing is remembered
from one test to the next)."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import webbed  # noqa: E402


def pytest_collection_modifyitems(config, items):
    why = None
    if not (webbed.SITE / "index.html").exists():
        why = f"no page built in {webbed.SITE} (cmake --preset web && cmake --build --preset web)"
    elif not Path("/usr/bin/chromium").exists() or not Path("/usr/bin/chromedriver").exists():
        why = "no chromium and chromium-driver (scripts/setup.sh installs them)"
    if why:
        for item in items:
            item.add_marker(pytest.mark.skip(reason=why))


@pytest.fixture(scope="session")
def site():
    with webbed.serve() as url:
        yield url


@pytest.fixture(scope="session")
def test_site():
    if not (webbed.TEST_SITE / "digest.html").exists():
        pytest.skip(f"no test module built in {webbed.TEST_SITE} (cmake --build --preset web)")
    with webbed.serve(webbed.TEST_SITE) as url:
        yield url


@pytest.fixture(scope="session")
def rules():
    return webbed.saver_rules()


@pytest.fixture
def browser():
    driver = webbed.chromium()
    yield driver
    driver.quit()

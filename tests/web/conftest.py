"""Fixtures of the browser tests: the built page served on 127.0.0.1, and a
new browser for each test (its own profile, so nothing is remembered from one
test to the next): headless Chromium (`browser`), or each of the three
engines in turn (`any_browser`) for what runs the same in all of them."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bidi  # noqa: E402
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


@pytest.fixture(scope="session")
def display():
    """An Xvfb for WebKitGTK, started once, when a test first needs it."""
    if webbed.missing("webkit"):
        pytest.skip(f"no WebKitGTK here: {webbed.missing('webkit')} (scripts/setup.sh installs it)")
    with webbed.xvfb() as name:
        yield name


@pytest.fixture(scope="session")
def firefox():
    """One Firefox for the tests that need no preference of their own; each
    test gets a user context of its own in it."""
    session = bidi.Session()
    yield session
    session.quit()


@pytest.fixture(params=webbed.ENGINES)
def engine(request):
    if webbed.missing(request.param):
        pytest.skip(f"no {request.param} here: {webbed.missing(request.param)} (scripts/setup.sh installs it)")
    return request.param


@pytest.fixture
def open_browser(engine, request):
    """Opens browsers of the test's engine (a ratio, a size), each closed after
    the test."""
    opened = []

    def start(width=800, height=600, scale=None):
        display = request.getfixturevalue("display") if engine == "webkit" else None
        firefox = request.getfixturevalue("firefox") if engine == "firefox" and scale in (None, 1) else None
        driver = webbed.open_browser(engine, width, height, scale, display, firefox)
        opened.append(driver)
        return driver

    yield start
    for driver in opened:
        driver.quit()


@pytest.fixture
def any_browser(open_browser):
    return open_browser()

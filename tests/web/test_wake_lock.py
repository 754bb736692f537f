"""The wake lock while the page is the saver, with the browser's answers given by
hand: navigator.wakeLock.request's promises wait until the test grants them,
so that the orders a slow browser can answer in are all tried."""
import pytest
from selenium.webdriver.common.action_chains import ActionChains

from webbed import wait_for

# Every request waits in wakeGate.pending until wakeGate.grant(i) answers it
# with a lock; every lock granted stays in wakeGate.locks with whether it was
# let go.
WAKE_GATE = """
const gate = window.wakeGate = { pending: [], locks: [] };
navigator.wakeLock.request = type => new Promise(resolve => gate.pending.push(() => {
  const lock = new EventTarget();
  lock.type = type;
  lock.released = false;
  lock.release = () => {
    if (!lock.released) {
      lock.released = true;
      lock.dispatchEvent(new Event('release'));
    }
    return Promise.resolve();
  };
  gate.locks.push(lock);
  resolve(lock);
}));
gate.grant = i => gate.pending[i]();
gate.summary = () => ({ asked: gate.pending.length, granted: gate.locks.length,
                        held: gate.locks.filter(lock => !lock.released).length,
                        pageHolds: window.cosmara.wakeLockHeld });
"""

# The page hidden or shown, as the browser tells it; when it hides a page
# the browser lets the page's wake locks go. (Headless Chromium cannot hide
# a full-screen window: another tab leaves full screen, and a full-screen
# window will not minimize.)
SET_HIDDEN = """
const hidden = arguments[0];
if (hidden) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  window.wakeGate.locks.forEach(lock => lock.release());
} else {
  delete document.hidden;
  delete document.visibilityState;
}
document.dispatchEvent(new Event('visibilitychange'));
"""


def start(browser, url):
    browser.get(url)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
             what="the first frame")
    browser.execute_script(WAKE_GATE)


def summary(browser):
    return browser.execute_script("return window.wakeGate.summary()")


def full_screen(browser, on):
    # A real key from the driver: F enters, any key leaves. The page asks for
    # the lock once the browser says it entered, which on a busy machine comes
    # a while after document.fullscreenElement does.
    asked = summary(browser)["asked"]
    ActionChains(browser).send_keys("f" if on else "x").perform()
    wait_for(lambda: browser.execute_script("return !!document.fullscreenElement") == on,
             what="entering full screen" if on else "leaving full screen")
    if on:
        wait_for(lambda: summary(browser)["asked"] == asked + 1, what="the lock asked for")


def grant(browser, i):
    before = summary(browser)["granted"]
    browser.execute_script("window.wakeGate.grant(arguments[0])", i)
    wait_for(lambda: summary(browser)["granted"] == before + 1, what="the lock granted")


@pytest.mark.parametrize("order", [(0, 1), (1, 0)], ids=["in order", "newest first"])
def test_entering_again_before_the_browser_answers_leaves_no_lock_behind(site, browser, order):
    start(browser, site)
    full_screen(browser, True)
    full_screen(browser, False)
    full_screen(browser, True)
    assert summary(browser)["asked"] == 2
    for i in order:
        grant(browser, i)
    # The lock asked for the saver that ended is let go as soon as it comes.
    wait_for(lambda: summary(browser)["held"] == 1, what="one lock held")
    assert summary(browser)["pageHolds"] is True
    full_screen(browser, False)
    wait_for(lambda: summary(browser)["held"] == 0, what="every lock let go")
    assert summary(browser) == {"asked": 2, "granted": 2, "held": 0, "pageHolds": False}
    assert browser.execute_script("return window.cosmara.messages") == []


def test_the_lock_is_asked_for_again_when_the_page_is_shown_in_full_screen(site, browser):
    start(browser, site)
    full_screen(browser, True)
    grant(browser, 0)
    wait_for(lambda: summary(browser)["pageHolds"], what="the lock held")
    browser.execute_script(SET_HIDDEN, True)
    wait_for(lambda: not summary(browser)["pageHolds"], what="the page to see its lock let go")
    assert summary(browser)["asked"] == 1, "nothing asked while hidden"
    browser.execute_script(SET_HIDDEN, False)
    wait_for(lambda: summary(browser)["asked"] == 2, what="a new request")
    grant(browser, 1)
    wait_for(lambda: summary(browser)["pageHolds"], what="the new lock held")
    full_screen(browser, False)
    wait_for(lambda: summary(browser)["held"] == 0, what="the lock let go")
    # Out of full screen, showing the page again asks for nothing.
    browser.execute_script(SET_HIDDEN, True)
    browser.execute_script(SET_HIDDEN, False)
    assert summary(browser) == {"asked": 2, "granted": 2, "held": 0, "pageHolds": False}

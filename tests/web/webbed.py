"""The browser test bed: the built page served on 127.0.0.1 only, and the three
engines people use, from Debian: headless Chromium through its own
chromedriver, headless Firefox ESR over WebDriver BiDi (tests/web/bidi.py),
and WebKitGTK's MiniBrowser through WebKitWebDriver on an Xvfb the tests
start. The few driving calls that differ between them are here."""
import contextlib
import functools
import http.server
import os
import re
import subprocess
import sys
import threading
import time
import warnings
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

import bidi

ROOT = Path(__file__).resolve().parents[2]
SITE = Path(os.environ.get("COSMARA_WEB_SITE", ROOT / "build" / "web" / "site"))
# What only the tests load: the frame comparison's own module and page.
TEST_SITE = Path(os.environ.get("COSMARA_WEB_TEST_SITE", ROOT / "build" / "web" / "test-site"))


def saver_rules():
    """The constants of engine/SaverRules.h by name, their values worked out as
    written there: the rule book every edition is held to."""
    text = (ROOT / "engine" / "SaverRules.h").read_text()
    rules = {}
    for name, value in re.findall(r"constexpr\s+[\w:]+\s+(\w+)\s*=\s*([^;]+);", text):
        if not re.fullmatch(r"[\w\s*+-]+", value):
            raise ValueError(f"engine/SaverRules.h: {name} = {value} is not a plain constant")
        rules[name] = eval(value.replace("true", "True").replace("false", "False"), {}, dict(rules))
    return rules


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder=SITE, port=0):
    """The folder over HTTP on 127.0.0.1 (a free port unless given); yields the
    address."""
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


def chromium(width=800, height=600, scale=None, extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}", "--hide-scrollbars", *extra):
        options.add_argument(argument)
    if scale:
        options.add_argument(f"--force-device-scale-factor={scale}")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


ENGINES = ["chromium", "firefox", "webkit"]
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
NEEDS = {"chromium": ["/usr/bin/chromium", "/usr/bin/chromedriver"], "firefox": ["/usr/bin/firefox-esr"],
         "webkit": ["/usr/bin/WebKitWebDriver", MINIBROWSER, "/usr/bin/Xvfb"]}


def missing(engine):
    """What the engine lacks here (scripts/setup.sh installs it), or None."""
    absent = [path for path in NEEDS[engine] if not os.path.exists(path)]
    return ", ".join(absent) or None


@contextlib.contextmanager
def xvfb():
    """An X display of its own for WebKitGTK's window; yields its name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as answer:
        number = answer.readline().strip()
    try:
        if not number:
            raise RuntimeError("Xvfb gave no display")
        yield f":{number}"
    finally:
        server.terminate()
        server.wait()


def webkit(display, width=800, height=600, scale=None):
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    # WebKitWebDriver starts MiniBrowser with its own environment.
    saved = {name: os.environ.get(name) for name in ("DISPLAY", "GDK_SCALE", "WAYLAND_DISPLAY")}
    os.environ["DISPLAY"] = display
    os.environ.pop("WAYLAND_DISPLAY", None)
    os.environ["GDK_SCALE"] = str(scale or 1)
    try:
        with warnings.catch_warnings():
            # Debian's Selenium 4.8 warns about its own WebKitGTK driver's
            # arguments; this is the only way it takes the driver's path.
            warnings.simplefilter("ignore", DeprecationWarning)
            driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
    driver.set_window_size(width, height)
    return driver


def open_browser(engine, width=800, height=600, scale=None, display=None, firefox=None):
    """A new browser of the engine, with a profile of its own: for Firefox at
    the usual ratio, a user context of its own in the Firefox given."""
    if engine == "chromium":
        return chromium(width, height, scale=scale)
    if engine == "firefox":
        if scale and scale != 1:
            return bidi.Firefox(width, height, prefs={"layout.css.devPixelsPerPx": str(scale)})
        return bidi.Firefox(width, height, session=firefox)
    return webkit(display, width, height, scale)


def engine_of(browser):
    if isinstance(browser, bidi.Firefox):
        return "firefox"
    return "webkit" if isinstance(browser, webdriver.WebKitGTK) else "chromium"


def press(browser, keys):
    """Real keys, as a person types them."""
    if isinstance(browser, bidi.Firefox):
        browser.send_keys(keys)
    else:
        ActionChains(browser, duration=0).send_keys(keys).perform()


def click(browser, element):
    if isinstance(browser, bidi.Firefox):
        browser.click(element)
    else:
        ActionChains(browser).move_to_element(element).click().perform()


def move_pointer(browser, points):
    """The mouse moved through the points of the viewport, one move each."""
    if isinstance(browser, bidi.Firefox):
        browser.move(points)
        return
    chain = ActionChains(browser, duration=0)
    for x, y in points:
        chain.w3c_actions.pointer_action.move_to_location(x, y)
    chain.perform()


def hide_and_show(browser, url):
    """The page hidden for a second (another tab in front), then shown again."""
    if isinstance(browser, bidi.Firefox):
        browser.hide_and_show(url)
        return
    if isinstance(browser, webdriver.WebKitGTK):
        # MiniBrowser opens a tab as a window of its own, which leaves this
        # one shown; a minimized window is hidden.
        rect = browser.get_window_rect()
        browser.minimize_window()
        time.sleep(1)
        browser.set_window_rect(**rect)
        return
    page = browser.current_window_handle
    browser.switch_to.new_window("tab")
    browser.get(url)
    time.sleep(1)
    browser.close()
    browser.switch_to.window(page)


def set_view(browser, width, height):
    """The page's window of about that size; returns the view it got, in CSS
    pixels, and the ratio."""
    browser.set_window_size(width, height)
    return browser.execute_script("return [innerWidth, innerHeight, devicePixelRatio]")


# What the page writes to its console and what it throws, from the time this
# runs on: the same in every engine.
WATCH_CONSOLE = """
if (!window.consoleSeen) {
  const seen = window.consoleSeen = [];
  addEventListener('error', e => seen.push('error: ' + e.message));
  addEventListener('unhandledrejection', e => seen.push('rejection: ' + e.reason));
  for (const level of ['error', 'warn']) {
    const write = console[level].bind(console);
    console[level] = (...parts) => { seen.push(level + ': ' + parts.join(' ')); write(...parts); };
  }
}
"""


def watch_console(browser):
    browser.execute_script(WATCH_CONSOLE)


def console_seen(browser):
    return browser.execute_script("return window.consoleSeen")


def wait_for(condition, timeout=10.0, step=0.05, what="condition"):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(step)


def screenshot(path, width=1280, height=720, query="", frames=100):
    """The page after some frames, with its panel, as a PNG file."""
    with serve() as url:
        browser = chromium(width, height)
        try:
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            browser.get(url + query)
            wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames") >= frames,
                     timeout=30, what="the page's frames")
            Path(path).parent.mkdir(parents=True, exist_ok=True)
            Path(path).write_bytes(browser.get_screenshot_as_png())
        finally:
            browser.quit()


def main():
    """serve PORT: the page on 127.0.0.1 until interrupted; screenshot FILE
    [QUERY]: a picture of it from headless Chromium."""
    if len(sys.argv) >= 3 and sys.argv[1] == "serve":
        with serve(port=int(sys.argv[2])) as url:
            print(f"Cosmara XE in the browser: {url}", flush=True)
            try:
                threading.Event().wait()
            except KeyboardInterrupt:
                pass
    elif len(sys.argv) >= 3 and sys.argv[1] == "screenshot":
        screenshot(sys.argv[2], query=sys.argv[3] if len(sys.argv) > 3 else "")
    else:
        sys.exit(main.__doc__)


if __name__ == "__main__":
    main()

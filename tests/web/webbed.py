"""The browser test bed: the built page served on 127.0.0.1 only, and headless
Chromium from Debian driven through its own chromedriver."""
import contextlib
import functools
import http.server
import os
import re
import sys
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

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

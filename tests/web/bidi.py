"""Firefox driven over WebDriver BiDi, which it speaks itself: Debian has no
geckodriver. The few calls the page's tests make of a Selenium driver
(get, execute_script, find_element by id, current_url, refresh, quit) and
real keys and clicks, over one WebSocket (python3-websocket). One Firefox
(a Session) serves many tests: each gets a window of a user context of its
own, which shares no storage with the others."""
import json
import re
import shutil
import subprocess
import tempfile
import time

import websocket


class BiDiError(Exception):
    pass


def to_remote(value):
    """A Python value as a BiDi argument."""
    if isinstance(value, Element):
        return {"sharedId": value.shared_id}
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [to_remote(v) for v in value]}
    raise TypeError(f"cannot pass {value!r} to the page")


class Session:
    """A headless Firefox and the WebSocket to it."""

    def __init__(self, width=800, height=600, prefs=None):
        self.profile = tempfile.mkdtemp(prefix="cosmara-firefox-")
        # No first-run pages, and full screen without its animation and notice.
        user = {"browser.shell.checkDefaultBrowser": False,
                "datareporting.policy.dataSubmissionEnabled": False,
                "browser.startup.homepage_override.mstone": "ignore",
                "full-screen-api.transition-duration.enter": "0 0",
                "full-screen-api.transition-duration.leave": "0 0",
                "full-screen-api.warning.timeout": 0,
                **(prefs or {})}
        with open(f"{self.profile}/user.js", "w") as out:
            for name, value in user.items():
                out.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        # Firefox's messages go to a file in the profile, where it says its
        # WebDriver BiDi address.
        self.log = f"{self.profile}/firefox.log"
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                ["firefox-esr", "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
                 f"--width={width}", f"--height={height}"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        address = None
        end = time.monotonic() + 60
        while address is None:
            with open(self.log, errors="replace") as log:
                found = re.search(r"WebDriver BiDi listening on (ws://\S+)", log.read())
            if found:
                address = found.group(1)
            elif self.process.poll() is not None or time.monotonic() > end:
                with open(self.log, errors="replace") as log:
                    said = log.read()[-2000:]
                self.quit()
                raise BiDiError(f"Firefox gave no WebDriver BiDi address; it said: {said}")
            else:
                time.sleep(0.05)
        self.socket = websocket.create_connection(address + "/session", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.send("session.new", {"capabilities": {}})

    def send(self, method, params):
        self.next_id += 1
        asked = self.next_id
        self.socket.send(json.dumps({"id": asked, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == asked:
                if message.get("type") == "error" or "error" in message:
                    raise BiDiError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message["result"]
            # Events: none asked for.

    def quit(self):
        try:
            if getattr(self, "socket", None):
                try:
                    self.send("browser.close", {})
                except Exception:
                    pass
                self.socket.close()
        finally:
            if not getattr(self, "socket", None):
                self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


class Firefox:
    """A window of its own user context, in the session given or in a Firefox
    of its own (with the preferences given)."""

    def __init__(self, width=800, height=600, prefs=None, session=None):
        self.own = session is None
        self.session = session or Session(width, height, prefs)
        try:
            self.user_context = self.send("browser.createUserContext", {})["userContext"]
            # The first window of a headless Firefox never has focus; one
            # opened over BiDi has.
            self.context = self.send("browsingContext.create",
                                     {"type": "window", "userContext": self.user_context})["context"]
            self.set_window_size(width, height)
        except Exception:
            if self.own:
                self.session.quit()
            raise

    def send(self, method, params):
        return self.session.send(method, params)

    # What the tests call of a Selenium driver.
    def get(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def refresh(self):
        self.send("browsingContext.reload", {"context": self.context, "wait": "complete"})

    @property
    def current_url(self):
        return self.execute_script("return location.href")

    def set_window_size(self, width, height, ratio=None):
        params = {"context": self.context, "viewport": {"width": width, "height": height}}
        if ratio:
            params["devicePixelRatio"] = ratio
        self.send("browsingContext.setViewport", params)

    def execute_script(self, body, *args):
        result = self.send("script.callFunction", {
            "functionDeclaration": f"function () {{ {body}\n}}", "arguments": [to_remote(a) for a in args],
            "target": {"context": self.context}, "awaitPromise": False, "resultOwnership": "root"})
        if result["type"] == "exception":
            raise BiDiError(result["exceptionDetails"]["text"])
        return self.from_remote(result["result"])

    def from_remote(self, value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind == "number":
            return {"NaN": float("nan"), "-0": -0.0, "Infinity": float("inf"),
                    "-Infinity": float("-inf")}.get(value["value"], value["value"])
        if kind in ("string", "boolean"):
            return value["value"]
        if kind == "array":
            return [self.from_remote(v) for v in value["value"]]
        if kind == "object":
            return {k: self.from_remote(v) for k, v in value["value"]}
        if kind == "node":
            return Element(self, value["sharedId"])
        raise BiDiError(f"a {kind} from the page")

    def find_element(self, by, name):
        assert by == "id", by
        element = self.execute_script("return document.getElementById(arguments[0])", name)
        if element is None:
            raise BiDiError(f"no element #{name}")
        return element

    def perform(self, *sources):
        self.send("input.performActions", {"context": self.context, "actions": list(sources)})

    def send_keys(self, text):
        actions = []
        for key in text:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.perform({"type": "key", "id": "keyboard", "actions": actions})

    def click(self, element=None, x=0, y=0):
        origin = {"type": "element", "element": {"sharedId": element.shared_id}} if element else "viewport"
        self.perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": x, "y": y, "origin": origin},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]})

    def move(self, points):
        self.perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": x, "y": y, "origin": "viewport"} for x, y in points]})

    def hide_and_show(self, url):
        """Another tab in front for a second, then this one again."""
        other = self.send("browsingContext.create", {"type": "tab", "referenceContext": self.context})["context"]
        self.send("browsingContext.navigate", {"context": other, "url": url, "wait": "complete"})
        time.sleep(1)
        self.send("browsingContext.close", {"context": other})
        self.send("browsingContext.activate", {"context": self.context})

    def quit(self):
        try:
            self.send("browser.removeUserContext", {"userContext": self.user_context})
        finally:
            if self.own:
                self.session.quit()


class Element:
    def __init__(self, driver, shared_id):
        self.driver = driver
        self.shared_id = shared_id

    def call(self, body):
        return self.driver.execute_script(f"const e = arguments[0]; {body}", self)

    @property
    def text(self):
        return self.call("return e.innerText")

    def get_attribute(self, name):
        return self.call(f"return e[{json.dumps(name)}] ?? e.getAttribute({json.dumps(name)})")

    def is_selected(self):
        return self.call("return !!e.checked")

    def is_displayed(self):
        return self.call("return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'")

    def click(self):
        self.driver.click(self)

"""Drives one application through the accessibility bus, as the desktop's own user (the
session bus takes no other): one JSON request a line on standard input, one JSON answer
a line on standard output. Controls are found by role name and accessible name.
    {"do": "tree"}                                  every node: role, name, states
    {"do": "find", "role": R, "name": N}            its states and window-relative extents
    {"do": "act", "role": R, "name": N, "action": A}   e.g. "toggle", "click"
    {"do": "value", "role": R, "name": N, "set": V}    read (and set) Value.currentValue
Names may end with "*" to match by prefix. Answers carry "error" when nothing matches.
    atspi_driver.py APPLICATION-NAME
"""
import json
import sys
import time

import pyatspi


def application(name, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    raise SystemExit(f"no application {name!r} on the accessibility bus")


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        yield node
        try:
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:
            pass


def matches(node, role, name):
    if role and node.getRoleName() != role:
        return False
    if name.endswith("*"):
        return (node.name or "").startswith(name[:-1])
    return node.name == name


def describe(node):
    states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    answer = {"role": node.getRoleName(), "name": node.name, "states": states}
    try:
        box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        answer["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    return answer


def find(app, role, name, timeout=5):
    end = time.monotonic() + timeout
    while True:
        found = [n for n in nodes(app) if matches(n, role, name)]
        if found or time.monotonic() > end:
            return found[0] if found else None
        time.sleep(0.1)


def serve(app, request):
    what = request["do"]
    if what == "tree":
        return {"nodes": [describe(n) for n in nodes(app)]}
    node = find(app, request.get("role"), request.get("name", ""), request.get("timeout", 5))
    if node is None:
        return {"error": f"no {request.get('role')} named {request.get('name')!r}"}
    if what == "find":
        return describe(node)
    if what == "act":
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if request["action"] not in names:
            return {"error": f"{request['action']} is not among {names}"}
        actions.doAction(names.index(request["action"]))
        return describe(node)
    if what == "value":
        value = node.queryValue()
        if "set" in request:
            value.currentValue = float(request["set"])
        return {"value": value.currentValue, "min": value.minimumValue, "max": value.maximumValue}
    return {"error": f"unknown request {what}"}


def main():
    app = application(sys.argv[1])
    print(json.dumps({"ready": app.name}), flush=True)
    for line in sys.stdin:
        try:
            answer = serve(app, json.loads(line))
        except Exception as error:  # the answer names it; the test decides
            answer = {"error": f"{type(error).__name__}: {error}"}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()

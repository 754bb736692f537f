"""Command lines as the screen-saver host, a user or a broken shortcut may give them: which
window each one opens (one form per process, beside the hidden application window),
which message boxes it shows, that none of them hangs, and that every run ends with exit
code 0.

The arguments go from Python to Wine as a list, never through a shell; Wine joins them
into the Windows command line, quoting any that hold blanks, and the program splits it
again. Non-ASCII text only survives that way under a UTF-8 locale, so the runs get one.
"""
import time

import pytest

from conftest import DRIVER, FORMS, SCR64, TIMEOUT

SAVER, PREVIEW, SETTINGS = FORMS
HOST = object()  # stands for the handle of a real host window
WM_SYSCOMMAND, SC_CLOSE = 0x0112, 0xF060
LONG = 10000


def invalid(text):
    return f"'{text}' is not a valid integer value."


# Windows' text for ERROR_INVALID_WINDOW_HANDLE follows on the next line.
NO_WINDOW = "System Error.  Code: 1400."

# (id, arguments, the one window that appears or None, the messages of the boxes shown in
# order). A message ending in "..." is compared as a prefix.
CASES = [
    ("none", [], SETTINGS, []),
    ("/s", ["/s"], SAVER, []),
    ("/S", ["/S"], SAVER, []),
    ("/s extra more", ["/s", "extra", "more"], SAVER, []),
    ("/S /p 1", ["/S", "/p", "1"], SAVER, []),
    ("/s long", ["/s", "x" * LONG], SAVER, []),
    ("/p host", ["/p", HOST], PREVIEW, []),
    ("/P host", ["/P", HOST], PREVIEW, []),
    ("/p host extra", ["/p", HOST, "extra"], PREVIEW, []),
    ("/c", ["/c"], SETTINGS, []),
    ("/C", ["/C"], SETTINGS, []),
    ("/c:1234", ["/c:1234"], SETTINGS, []),
    ("/C:1234", ["/C:1234"], SETTINGS, []),
    ("/a", ["/a"], SETTINGS, []),
    ("-s", ["-s"], SETTINGS, []),
    ("s", ["s"], SETTINGS, []),
    ("/s:1234", ["/s:1234"], SETTINGS, []),
    ("/sx", ["/sx"], SETTINGS, []),
    ("/p:1234", ["/p:1234"], SETTINGS, []),
    ("/px host", ["/px", HOST], SETTINGS, []),
    ("'/s extra' as one", ["/s extra"], SETTINGS, []),
    ("'/s ' with a blank", ["/s "], SETTINGS, []),
    ("empty first", ["", "/s"], SETTINGS, []),
    ("sharp s", ["/ß"], SETTINGS, []),
    ("full-width S", ["/Ｓ"], SETTINGS, []),
    ("/s e-acute", ["/s\u00e9"], SETTINGS, []),
    ("long s", ["/\u017f"], SETTINGS, []),
    ("long first", ["/" + "s" * (LONG - 1)], SETTINGS, []),
    # A handle that is no number: the invalid-integer box, and without a star field the
    # preview has nothing to show, so the program ends (its own choice).
    ("/p", ["/p"], None, [invalid("")]),
    ("/p text", ["/p", "text"], None, [invalid("text")]),
    ("/p non-ASCII text", ["/p", "ß Ｓ é"], None, [invalid("ß Ｓ é")]),
    ("/p 1.5", ["/p", "1.5"], None, [invalid("1.5")]),
    ("/p huge", ["/p", "99999999999"], None, [invalid("99999999999")]),
    ("/p 2^31", ["/p", "2147483648"], None, [invalid("2147483648")]),
    ("/p long", ["/p", "7" * LONG], None, ["'" + "7" * 900 + "..."]),
    # A number that names no window: one box from the form's creation, one from WinMain.
    ("/p 12345678", ["/p", "12345678"], None, [NO_WINDOW + "...", NO_WINDOW + "..."]),
    ("/p -1", ["/p", "-1"], None, [NO_WINDOW + "...", NO_WINDOW + "..."]),
    ("/p -2147483648", ["/p", "-2147483648"], None, [NO_WINDOW + "...", NO_WINDOW + "..."]),
    # 0 names no host: no parent, nothing to preview, and the program ends (its own choice).
    ("/p 0", ["/p", "0"], None, []),
]


def message_of(driver, box):
    texts = [c["text"] for c in driver.children(box["hwnd"]) if c["class"] == "Static" and c["text"]]
    assert len(texts) == 1, f"a box with {texts!r} as its texts"
    return texts[0]


def matches(message, expected):
    if expected.endswith("..."):
        return message.startswith(expected[:-3])
    return message == expected


class Run:
    """What one run showed: its message boxes (caption, message), each answered with OK,
    and the forms that appeared, each closed as soon as it was seen; for each form, the
    classes of its process's top-level forms and the captions of its application windows
    at that moment."""

    def __init__(self, driver, process, host):
        self.boxes = []
        self.forms = []
        self.process_windows = []
        seen = set()
        deadline = time.monotonic() + TIMEOUT
        while process.running():
            assert time.monotonic() < deadline, \
                f"still running after {TIMEOUT} s; boxes {self.boxes}, forms {self.forms}"
            shown = [w for w in driver.windows() if w["visible"] and w["class"] in FORMS + ("#32770",)]
            if host:
                shown += [w for w in driver.children(host) if w["visible"] and w["class"] in FORMS]
            for window in shown:
                if window["hwnd"] in seen:
                    continue
                seen.add(window["hwnd"])
                if window["class"] == "#32770":
                    self.boxes.append((window["text"], message_of(driver, window)))
                    driver.run("press", window["hwnd"], "OK")
                else:
                    self.forms.append((window["class"], window["parent"] == host))
                    mine = driver.windows(pid=window["pid"])
                    self.process_windows.append(([w["class"] for w in mine if w["class"] in FORMS],
                                                 [w["text"] for w in mine if w["class"] == "TApplication"]))
                    if window["class"] == PREVIEW:
                        driver.run("post", window["hwnd"], WM_SYSCOMMAND, SC_CLOSE)
                    else:
                        driver.close(window["hwnd"])
            time.sleep(0.05)
        self.code = process.wait()


@pytest.fixture
def host(driver, launch):
    """A captioned window that a preview can be started in."""
    launch(DRIVER, "host", 120)
    window = driver.find("CosmaraTestHost")
    assert window, "the host window did not appear"
    return window["hwnd"]


@pytest.mark.parametrize("args, form, messages", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_command_line(driver, launch, request, monkeypatch, args, form, messages):
    monkeypatch.setenv("LC_ALL", "C.UTF-8")
    host = request.getfixturevalue("host") if HOST in args else None
    args = [host if a is HOST else a for a in args]
    process = launch(SCR64, *args)
    run = Run(driver, process, host)

    assert run.code == 0
    assert [caption for caption, _ in run.boxes] == ["Cosmara XE"] * len(run.boxes)
    shown = [message for _, message in run.boxes]
    assert len(shown) == len(messages) and all(map(matches, shown, messages)), \
        f"boxes {[m[:80] for m in shown]!r}, expected {[m[:80] for m in messages]!r}"
    if form is None:
        assert run.forms == []
    else:
        # The preview lives inside the host; the other two are top-level windows.
        assert run.forms == [(form, form == PREVIEW)]
        # Exactly one form per process: the preview, inside the host, is not top-level.
        assert run.process_windows == [([] if form == PREVIEW else [form], ["Cosmara XE"])]

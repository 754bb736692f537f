"""The "Start when idle" switch against a real user service manager: on enables and
starts the shipped unit, off stops and disables it, each seen in the manager's own
state and in the saver's process. phoc stands for a Phosh, GNOME or Plasma session
(on sway the window says what to write in sway's configuration instead)."""
import os
import signal
from pathlib import Path

import pytest

from conftest import wait_for


def saver_pid(manager):
    """The unit's saver process, when it runs (0 otherwise)."""
    shown = manager.systemctl("show", "-p", "MainPID", "--value", "cosmara-wayland.service").stdout.strip()
    return int(shown or 0)


def alive(pid):
    return Path(f"/proc/{pid}").exists() and b"cosmara-wayland" in Path(f"/proc/{pid}/cmdline").read_bytes()


def test_the_switch_enables_starts_stops_and_disables_the_unit(desktop, window, user_manager):
    if desktop.kind != "phoc":
        pytest.skip("one desktop is enough: the switch talks to the user manager, not to the desktop")
    unit = "cosmara-wayland.service"
    state = user_manager.systemctl("is-enabled", unit)
    assert state.stdout.strip() == "disabled", state.stderr
    w = window({"DBUS_SESSION_BUS_ADDRESS": user_manager.address})
    switch = w.find("check box", "Start when idle")
    assert "checked" not in switch["states"]

    w.act("check box", "Start when idle", "toggle")
    assert wait_for(lambda: user_manager.systemctl("is-enabled", unit).stdout.strip() == "enabled")
    assert wait_for(lambda: user_manager.systemctl("is-active", unit).stdout.strip() == "active"), \
        user_manager.systemctl("status", unit).stdout
    pid = wait_for(lambda: saver_pid(user_manager))
    assert pid and alive(pid)
    assert "checked" in w.find("check box", "Start when idle")["states"]

    w.act("check box", "Start when idle", "toggle")
    assert wait_for(lambda: user_manager.systemctl("is-enabled", unit).stdout.strip() == "disabled")
    assert user_manager.systemctl("is-active", unit).stdout.strip() == "inactive"
    assert wait_for(lambda: not alive(pid))
    assert "checked" not in w.find("check box", "Start when idle")["states"]


def test_a_second_window_shows_the_switch_as_the_manager_has_it(desktop, window, user_manager):
    if desktop.kind != "phoc":
        pytest.skip("one desktop is enough")
    user_manager.systemctl("enable", "cosmara-wayland.service")
    w = window({"DBUS_SESSION_BUS_ADDRESS": user_manager.address})
    assert "checked" in w.find("check box", "Start when idle")["states"]


def manager_pid(manager):
    """systemd --user itself, among the processes of the manager's session."""
    for entry in Path("/proc").iterdir():
        try:
            if (entry.name.isdigit() and os.getpgid(int(entry.name)) == manager.process.pid
                    and (entry / "cmdline").read_bytes().startswith(b"/usr/lib/systemd/systemd\0--user")):
                return int(entry.name)
        except (OSError, ProcessLookupError):
            pass
    return 0


def test_the_window_keeps_working_while_the_manager_is_slow_to_answer(desktop, window, user_manager):
    if desktop.kind != "phoc":
        pytest.skip("one desktop is enough")
    unit = "cosmara-wayland.service"
    w = window({"DBUS_SESSION_BUS_ADDRESS": user_manager.address})
    manager = manager_pid(user_manager)
    assert manager
    # A stopped manager keeps every call waiting, as a busy one does for seconds.
    os.kill(manager, signal.SIGSTOP)
    try:
        w.act("check box", "Start when idle", "toggle")
        assert w.value("spin button", "Minutes idle before it starts", set=12) == 12
        assert wait_for(lambda: "idle-minutes=12" in (w.saved() or ""))
    finally:
        os.kill(manager, signal.SIGCONT)
    # The change asked for meanwhile is made once the manager answers.
    assert wait_for(lambda: user_manager.systemctl("is-active", unit).stdout.strip() == "active")
    assert user_manager.systemctl("is-enabled", unit).stdout.strip() == "enabled"
    assert wait_for(lambda: "checked" in w.find("check box", "Start when idle")["states"])


def test_the_window_opens_at_once_while_the_manager_is_slow_to_answer(desktop, window, user_manager):
    if desktop.kind != "phoc":
        pytest.skip("one desktop is enough")
    unit = "cosmara-wayland.service"
    user_manager.systemctl("enable", unit)
    # The manager starts the accessibility bus on first use, and the test
    # reaches the window through that bus: it is up before the manager stops.
    started = user_manager.systemctl("start", "at-spi-dbus-bus.service")
    assert started.returncode == 0, started.stderr
    manager = manager_pid(user_manager)
    assert manager
    # Stopped for less than the bus's call timeout, after which the window
    # would take the manager for absent.
    os.kill(manager, signal.SIGSTOP)
    try:
        w = window({"DBUS_SESSION_BUS_ADDRESS": user_manager.address})
        assert w.value("spin button", "Minutes idle before it starts", set=12) == 12
        assert wait_for(lambda: "idle-minutes=12" in (w.saved() or ""), timeout=5)
        # Greyed until the manager tells the unit's state.
        assert "sensitive" not in w.find("check box", "Start when idle", timeout=0.5)["states"]
    finally:
        os.kill(manager, signal.SIGCONT)
    assert wait_for(lambda: {"checked", "sensitive"} <= set(w.find("check box", "Start when idle")["states"]))
    assert w.missing("label", "exec cosmara-wayland --when-idle")

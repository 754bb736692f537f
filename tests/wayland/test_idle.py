"""cosmara-wayland --idle and its start: what the session bus, a missing seat, a stalled
compositor and a slow idle monitor do to it, on real headless desktops."""
import os
import signal
import subprocess
import time

import pytest

from compositors import AS_NOBODY, Phoc, Weston, input_tool, wait_for


class SessionBus:
    """A session bus of the desktop's user that a test can take away."""

    def __init__(self, desktop):
        self.path = desktop.home / "test-bus"
        self.address = f"unix:path={self.path}"
        self.process = subprocess.Popen(AS_NOBODY + ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                     f"--address={self.address}"],
                                        env=desktop.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        assert wait_for(self.path.exists), "the test's session bus did not start"

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def bus_of(request):
    made = []

    def make(desktop):
        made.append(SessionBus(desktop))
        return made[-1]

    yield make
    for bus in made:
        bus.stop()


def shown(sway):
    return sway.shot("HEADLESS-1").count(sway.empty) < 1000


@pytest.mark.parametrize("when", ["waiting", "showing"])
def test_losing_the_session_bus_changes_nothing_where_idle_comes_from_wayland(sway, savers, bus_of, when):
    """sway tells idle itself (org_kde_kwin_idle) and has the layer shell: the saver has
    no use for the session bus, and its going neither ends nor changes it."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    bus = bus_of(sway)
    saver = savers(sway, ["--idle", "2"], dict(sway.env, DBUS_SESSION_BUS_ADDRESS=bus.address))
    if when == "showing":
        assert wait_for(lambda: shown(sway), timeout=8), "never shown"
    else:
        time.sleep(0.5)
    bus.stop()
    time.sleep(1)
    assert saver.running(), saver.end()
    if when == "showing":
        sway.give("key")
        assert wait_for(lambda: not shown(sway), timeout=5), "not hidden after a key"
    assert wait_for(lambda: shown(sway), timeout=8), "not shown once idle"
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


@pytest.mark.parametrize("after", [0.2, 1.5])
def test_a_stop_signal_ends_it_while_the_compositor_does_not_answer(sway, savers, after):
    """A compositor that stalls at the start (here: stopped) holds up the first
    roundtrips; SIGTERM still ends the program at once, with 0 and nothing said."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    os.kill(sway.process.pid, signal.SIGSTOP)
    try:
        saver = savers(sway, ["--idle", "60"])
        time.sleep(after)
        assert saver.running(), saver.end()
        saver.process.send_signal(signal.SIGTERM)
        assert saver.end(timeout=1) == (0, "", "")
    finally:
        os.kill(sway.process.pid, signal.SIGCONT)


class SeatlessPhoc(Phoc):
    """phoc as it starts on a device with no input: no wl_seat until a device comes."""

    def start(self):
        config = self.runtime / "phoc.ini"
        config.write_text("[core]\nxwayland=false\n\n[output:HEADLESS-1]\nmode=1024x768\nx=0\ny=0\n")
        os.chmod(config, 0o644)
        self.launch(["phoc", "-C", str(config)], self.wlroots_env(outputs=1))
        self.env = self.client_env(self.wait_for_display())


def test_idle_waits_for_a_seat_that_comes_later():
    """On phoc with no input device the compositor offers org_kde_kwin_idle but no seat
    yet: the saver waits, silently, and watches idle on the seat once one comes."""
    if Phoc.missing():
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(Phoc.missing()))
    phoc = SeatlessPhoc()
    saver = None
    try:
        output = phoc.outputs()[0]
        saver = phoc.saver(["--idle", "1"])
        time.sleep(2.5)
        assert saver.running(), saver.end()
        assert len(phoc.shot(output).lit()) < 50, "shown without a seat"
        phoc.helper([input_tool(), "pointer", 100000])
        assert wait_for(lambda: len(phoc.shot(output).lit()) > 50, timeout=8), ("never shown", saver.end(0.1))
        saver.process.send_signal(signal.SIGTERM)
        assert saver.end(timeout=2) == (0, "", "")
    finally:
        if saver:
            saver.kill()
        phoc.stop()


# GNOME's idle monitor as the saver meets it on its bus: a slow mutter that takes the
# call and has not answered yet ("slow"), or one that gives the watch ("answer"). On
# weston, which tells no idle itself, the saver asks it.
MONITOR = r"""
import sys
from gi.repository import Gio, GLib
XML = '''<node><interface name="org.gnome.Mutter.IdleMonitor">
<method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/></method>
</interface></node>'''
held = []
def call(connection, sender, path, interface, method, args, invocation):
    if sys.argv[1] == "answer":
        invocation.return_value(GLib.Variant("(u)", (7,)))
    else:
        held.append(invocation)
    print("asked", flush=True)
def acquired(connection, name):
    connection.register_object("/org/gnome/Mutter/IdleMonitor/Core", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0],
                               call, None, None)
    print("ready", flush=True)
Gio.bus_own_name(Gio.BusType.SESSION, "org.gnome.Mutter.IdleMonitor", 0, None, acquired, None)
GLib.MainLoop().run()
"""


@pytest.fixture
def weston_with_monitor(bus_of):
    """weston, a session bus, and an idle monitor on it that answers as told."""
    if Weston.missing():
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(Weston.missing()))
    weston = Weston()
    monitors = []

    def start(how):
        bus = bus_of(weston)
        env = dict(weston.env, DBUS_SESSION_BUS_ADDRESS=bus.address)
        monitor = subprocess.Popen(weston.client(["/usr/bin/python3", "-c", MONITOR, how]), env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True)
        monitors.append(monitor)
        assert monitor.stdout.readline().strip() == "ready"
        return weston, bus, env, monitor

    yield start
    for monitor in monitors:
        monitor.kill()
        monitor.wait()
    weston.stop()


def test_a_stop_signal_while_gnomes_idle_watch_is_asked_for_ends_it_with_0(weston_with_monitor, savers):
    weston, _, env, monitor = weston_with_monitor("slow")
    saver = savers(weston, ["--idle", "60"], env)
    assert monitor.stdout.readline().strip() == "asked"
    time.sleep(0.3)
    assert saver.running(), saver.end()
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_where_idle_comes_from_the_bus_losing_it_ends_the_saver_with_one_line(weston_with_monitor, savers):
    """Without the bus the saver hears no idle any more: it ends with 1 and says why, for
    the user unit to start it again."""
    weston, bus, env, monitor = weston_with_monitor("answer")
    saver = savers(weston, ["--idle", "60"], env)
    assert monitor.stdout.readline().strip() == "asked"
    time.sleep(0.5)
    assert saver.running(), saver.end()
    bus.stop()
    assert saver.end(timeout=3) == (1, "", "cosmara-wayland: the connection to the session bus broke\n")

"""What the tests ask of a desktop over its session bus, run as the desktop's own user
(the bus takes no other): screenshots from KWin and GNOME Shell, input through GNOME's
remote desktop. Writes a picture to standard output as PPM.
    desktop_bus.py kwin-shot OUTPUT
    desktop_bus.py gnome-shot
    desktop_bus.py gnome-input key | escape | click | move N | session
    desktop_bus.py gnome-overview true | false
    desktop_bus.py has NAME PATH      (exit code 1 while nothing answers there)
"""
import os
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# QImage's formats KWin hands out: 32-bit words of 0xAARRGGBB (opacity ignored in RGB32).
QIMAGE_32_BIT = {4, 5, 6}
# linux/input-event-codes.h
KEY_ESC = 1
KEY_A = 30
KEY_LEFTSHIFT = 42
BTN_LEFT = 0x110


def ppm(width, height, rgb):
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))


def kwin_shot(bus, output):
    read, write = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write)
    result, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen",
        GLib.Variant("(sa{sv}h)", (output, {}, index)), GLib.VariantType("(a{sv})"),
        Gio.DBusCallFlags.NONE, 10000, fds, None)
    os.close(write)
    info = result.unpack()[0]
    width, height, stride = info["width"], info["height"], info["stride"]
    # The list keeps a copy of the pipe's end open: read the picture's bytes,
    # not up to the end of the pipe.
    data = bytearray()
    with os.fdopen(read, "rb") as pipe:
        while len(data) < stride * height and (chunk := pipe.read(stride * height - len(data))):
            data += chunk
    if info["format"] not in QIMAGE_32_BIT:
        raise SystemExit(f"unexpected image format {info['format']}")
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        # Little-endian 0xAARRGGBB: blue, green, red, opacity in memory.
        rgb[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
        rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
        rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
    ppm(width, height, rgb)


def gnome_shot(bus):
    # GNOME Shell lets only the owner of this name take screenshots.
    Gio.bus_own_name_on_connection(bus, "org.gnome.Screenshot", Gio.BusNameOwnerFlags.NONE, None, None)
    context = GLib.MainContext.default()
    end = time.monotonic() + 5
    while time.monotonic() < end:
        context.iteration(False)
        owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", GLib.Variant("(s)", ("org.gnome.Screenshot",)), None,
                              Gio.DBusCallFlags.NONE, 1000, None)
        if owner.unpack()[0] == bus.get_unique_name():
            break
        time.sleep(0.02)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "shot.png")
        bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                      "Screenshot", GLib.Variant("(bbs)", (False, False, path)), None, Gio.DBusCallFlags.NONE,
                      10000, None)
        from PIL import Image
        picture = Image.open(path).convert("RGB")
        ppm(picture.width, picture.height, picture.tobytes())


def gnome_input(bus, what, count):
    desktop = "org.gnome.Mutter.RemoteDesktop"

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync(desktop, path, interface, method, args, reply, Gio.DBusCallFlags.NONE, 10000, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", desktop, "CreateSession", None,
                   GLib.VariantType("(o)")).unpack()[0]
    interface = desktop + ".Session"
    call(session, interface, "Start")
    time.sleep(0.3)
    try:
        if what == "key":
            # The session's keyboard is new: its first key can come before the
            # client has a keyboard to hear it, so a second key follows.
            for key in (KEY_LEFTSHIFT, KEY_A):
                for pressed in (True, False):
                    call(session, interface, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (key, pressed)))
                time.sleep(0.3)
        elif what == "escape":
            for pressed in (True, False):
                call(session, interface, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (KEY_ESC, pressed)))
        elif what == "click":
            call(session, interface, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (1.0, 1.0)))
            time.sleep(0.05)
            for pressed in (True, False):
                call(session, interface, "NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, pressed)))
        elif what == "session":
            # One motion for every line read, each answered once sent.
            for line in sys.stdin:
                if line.startswith("move"):
                    call(session, interface, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (1.0, 1.0)))
                print("done", flush=True)
        else:
            for _ in range(count):
                call(session, interface, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (1.0, 1.0)))
                time.sleep(0.02)
        time.sleep(0.2)
    finally:
        call(session, interface, "Stop")


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    command = sys.argv[1]
    if command == "kwin-shot":
        kwin_shot(bus, sys.argv[2])
    elif command == "gnome-shot":
        gnome_shot(bus)
    elif command == "gnome-overview":
        bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.gnome.Shell", "OverviewActive",
                                             GLib.Variant("b", sys.argv[2] == "true"))),
                      None, Gio.DBusCallFlags.NONE, 10000, None)
    elif command == "has":
        try:
            bus.call_sync(sys.argv[2], sys.argv[3], "org.freedesktop.DBus.Introspectable", "Introspect", None,
                          None, Gio.DBusCallFlags.NONE, 2000, None)
        except GLib.Error:
            raise SystemExit(1)
    elif command == "gnome-input":
        gnome_input(bus, sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()

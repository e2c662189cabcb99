#!/usr/bin/python3
"""Input and a screen cast for tests in a headless mutter, through its RemoteDesktop and ScreenCast
D-Bus APIs on the session bus. Prints "node ID" once the PipeWire stream of the whole monitor, without
the cursor, has started. Then takes commands on standard input, one a line:
  move X Y           the pointer to pixel (X, Y) of the monitor
  button CODE 0|1    a button (Linux input code) released or pressed
  key CODE 0|1       a key (Linux input code) released or pressed
  sync               answers "ok" once mutter has taken every command before it
The sessions end when this program does: mutter closes them when their caller leaves the bus."""
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def interface(name, path, kind):
    return dbus.Interface(bus.get_object(name, path), kind)


DESKTOP, CAST = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"
desktop_path = interface(DESKTOP, "/org/gnome/Mutter/RemoteDesktop", DESKTOP).CreateSession()
desktop = interface(DESKTOP, desktop_path, DESKTOP + ".Session")
properties = interface(DESKTOP, desktop_path, "org.freedesktop.DBus.Properties")
session_id = properties.Get(DESKTOP + ".Session", "SessionId")
cast_path = interface(CAST, "/org/gnome/Mutter/ScreenCast", CAST).CreateSession(
    {"remote-desktop-session-id": session_id})
stream = interface(CAST, cast_path, CAST + ".Session").RecordMonitor("", {"cursor-mode": dbus.UInt32(0)})

loop = GLib.MainLoop()
node = []
bus.add_signal_receiver(lambda n: (node.append(int(n)), loop.quit()), "PipeWireStreamAdded",
                        CAST + ".Stream", path=stream)
desktop.Start()
loop.run()
print("node", node[0], flush=True)

# Replies are not waited for, so that a burst goes at the bus's pace; mutter handles a caller's
# calls in order, so a reply to a call that waits comes after all of them.
for line in sys.stdin:
    words = line.split()
    if words[0] == "move":
        desktop.NotifyPointerMotionAbsolute(stream, float(words[1]), float(words[2]), ignore_reply=True)
    elif words[0] == "button":
        desktop.NotifyPointerButton(int(words[1]), words[2] == "1", ignore_reply=True)
    elif words[0] == "key":
        desktop.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), words[2] == "1", ignore_reply=True)
    elif words[0] == "sync":
        properties.Get(DESKTOP + ".Session", "SessionId")
        print("ok", flush=True)

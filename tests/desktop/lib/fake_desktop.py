#!/usr/bin/python3
"""The desktop services a test needs on its private session bus, and ways to poke them.

serve <dir>        owns org.freedesktop.Notifications, which reads body markup as most desktops do
                   (records every Notify in <dir>/notify.jsonl)
                   and org.kde.StatusNotifierWatcher (records tray items in <dir>/tray.jsonl)
tray <dir> <label> clicks the menu item <label> of the last registered tray item (dbusmenu Event)
close <window-id>  asks an X window to close, as a window manager's close button does
"""
import json
import os
import sys


def serve(out_dir):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    def record(name, entry):
        with open(os.path.join(out_dir, name), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    class Notifications(dbus.service.Object):
        counter = 0

        @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i",
                             out_signature="u")
        def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
            Notifications.counter += 1
            record("notify.jsonl", {
                "app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary),
                "body": str(body), "desktop_entry": str(hints.get("desktop-entry", "")),
            })
            return Notifications.counter

        @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
        def GetCapabilities(self):
            return ["body", "body-markup"]

        @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
        def GetServerInformation(self):
            return ("vesk-test", "vesk", "1", "1.2")

    class Watcher(dbus.service.Object):
        @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s",
                             sender_keyword="sender")
        def RegisterStatusNotifierItem(self, item, sender=None):
            path = item if item.startswith("/") else "/StatusNotifierItem"
            service = sender if item.startswith("/") else item
            record("tray.jsonl", {"service": str(service), "path": str(path)})

        @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s")
        def RegisterStatusNotifierHost(self, host):
            pass

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, iface, prop):
            return {"IsStatusNotifierHostRegistered": True, "ProtocolVersion": dbus.Int32(0),
                    "RegisteredStatusNotifierItems": dbus.Array([], signature="s")}[prop]

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, iface):
            return {"IsStatusNotifierHostRegistered": True, "ProtocolVersion": dbus.Int32(0),
                    "RegisteredStatusNotifierItems": dbus.Array([], signature="s")}

    names = [dbus.service.BusName("org.freedesktop.Notifications", bus),
             dbus.service.BusName("org.kde.StatusNotifierWatcher", bus)]
    Notifications(bus, "/org/freedesktop/Notifications")
    Watcher(bus, "/StatusNotifierWatcher")
    open(os.path.join(out_dir, "services.ready"), "w").close()
    GLib.MainLoop().run()
    del names


def tray(out_dir, label):
    import dbus
    bus = dbus.SessionBus()
    with open(os.path.join(out_dir, "tray.jsonl"), encoding="utf-8") as f:
        item = json.loads(f.read().splitlines()[-1])
    obj = bus.get_object(item["service"], item["path"])
    menu_path = obj.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(bus.get_object(item["service"], menu_path), "com.canonical.dbusmenu")
    _, layout = menu.GetLayout(0, -1, [])

    def find(node):
        node_id, props, children = node
        if str(props.get("label", "")).replace("_", "") == label:
            return node_id
        for child in children:
            found = find(child)
            if found is not None:
                return found
        return None

    item_id = find(layout)
    if item_id is None:
        sys.exit("no tray item labelled %r" % label)
    menu.Event(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))


def close(window_id):
    import ctypes
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no display")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = int(window_id)
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSendEvent(display, int(window_id), 0, 0, ctypes.byref(event))
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFlush(display)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "serve":
        serve(sys.argv[2])
    elif command == "tray":
        tray(sys.argv[2], sys.argv[3])
    elif command == "close":
        close(sys.argv[2])
    else:
        sys.exit("unknown command " + command)

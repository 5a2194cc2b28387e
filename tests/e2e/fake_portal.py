#!/usr/bin/python3
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in for the XDG desktop portal's file chooser, on the session bus
of DBUS_SESSION_BUS_ADDRESS: it owns org.freedesktop.portal.Desktop, writes
each SaveFile call it gets to LOG (one JSON object a line) and answers the
calls in turn as ANSWERS (a JSON list) says:
  {"response": 0, "uri": "file:///...", "filter": "name", "choice": "id"}
      accepted (filter and choice optional), sent as the Request's Response;
  {"response": 1} or {"response": 2}: cancelled, ended another way;
  {"vanish": true}: leaves the bus without an answer, as a crashed portal.
Usage: fake_portal.py LOG ANSWERS
"""

import json
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
FILE_CHOOSER = "org.freedesktop.portal.FileChooser"


def plain(value):
    """A D-Bus value as JSON: byte arrays as lists of numbers."""
    if isinstance(value, dbus.Array) and value.signature == "y":
        return [int(b) for b in value]
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.Byte)):
        return int(value)
    return str(value)


class FileChooser(dbus.service.Object):
    def __init__(self, bus, log, answers, loop):
        super().__init__(bus, PATH)
        self.bus, self.log, self.answers, self.loop = bus, log, answers, loop

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == FILE_CHOOSER and name == "version":
            return dbus.UInt32(3)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(FILE_CHOOSER, in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender):
        with open(self.log, "a", encoding="utf-8") as log:
            log.write(json.dumps({"sender": str(sender), "parent": str(parent),
                                  "title": str(title), "options": plain(options)}) + "\n")
        token = str(options.get("handle_token", "t"))
        handle = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        answer = self.answers.pop(0) if self.answers else {"vanish": True}
        GLib.idle_add(self.answer, sender, handle, answer)
        return dbus.ObjectPath(handle)

    def answer(self, sender, handle, answer):
        if answer.get("vanish"):
            self.loop.quit()
            return False
        results = dbus.Dictionary({}, signature="sv")
        if "uri" in answer:
            results["uris"] = dbus.Array([answer["uri"]], signature="s")
        if "filter" in answer:
            results["current_filter"] = dbus.Struct(
                (answer["filter"], dbus.Array([], signature="(us)")), signature="sa(us)")
        if "choice" in answer:
            results["choices"] = dbus.Array([("choice", answer["choice"])], signature="(ss)")
        signal = dbus.lowlevel.SignalMessage(handle, "org.freedesktop.portal.Request",
                                             "Response")
        signal.set_destination(sender)
        signal.append(dbus.UInt32(answer.get("response", 0)), results, signature="ua{sv}")
        self.bus.send_message(signal)
        return False


def main():
    log, answers = sys.argv[1], json.loads(sys.argv[2])
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    chooser = FileChooser(bus, log, answers, loop)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    loop.run()
    del name, chooser


if __name__ == "__main__":
    main()

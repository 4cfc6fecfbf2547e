#!/usr/bin/python3
# A stand-in desktop notification service for the end-to-end test: owns
# org.freedesktop.Notifications on the session bus it is started on, writes one JSON line per
# Notify call to the file given as its argument, and "clicks" the latest notification on
# SIGUSR1 (ActionInvoked with "default", then NotificationClosed with reason 2, as a
# notification server does when the user clicks a notification's body).
import json
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Recorder(dbus.service.Object):
    def __init__(self, bus, log_path):
        super().__init__(bus, PATH)
        self.log_path = log_path
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.last_id += 1
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"id": self.last_id, "app_name": str(app_name),
                                  "summary": str(summary), "body": str(body),
                                  "actions": [str(a) for a in actions]}) + "\n")
        return dbus.UInt32(self.last_id)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup", "actions"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("kestrel-e2e-recorder", "kestrel", "1", "1.2")

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    def click(self):
        if self.last_id:
            self.ActionInvoked(dbus.UInt32(self.last_id), "default")
            self.NotificationClosed(dbus.UInt32(self.last_id), dbus.UInt32(2))
        return True


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    recorder = Recorder(bus, sys.argv[1])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, recorder.click)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    print("recording", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()

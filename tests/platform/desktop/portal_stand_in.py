#!/usr/bin/python3
"""A stand-in for the desktop portal's global shortcuts on a private session bus, for the hot-key tests.

It owns org.freedesktop.portal.Desktop and answers org.freedesktop.portal.GlobalShortcuts as the portal
does: CreateSession and BindShortcuts return a request handle at once and answer later through the
Response signal of org.freedesktop.portal.Request at that handle (built from the caller's unique name and
its handle_token). How it answers BindShortcuts is chosen on the command line:

  --bind            binds every shortcut (the trigger description is the preferred trigger)
  --leave-out TRIG  binds every shortcut but those whose preferred trigger is TRIG
  --cancel          the user closed the dialog (response 1)
  --refuse          the portal ended the request otherwise (response 2)
  --no-shortcuts    the portal has no GlobalShortcuts interface at all

The test drives it through org.vexa.test.PortalStandIn: Activate(id) emits Activated for the session of
the last binding, Bound() lists (session, id, description, preferred trigger) of every bind call,
OpenSessions() counts sessions not closed. Prints "ready" once it owns the name.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.vexa.test.PortalStandIn"


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.sessions.discard(self.path)
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, mode, leave_out):
        super().__init__(bus, PATH)
        self.bus = bus
        self.mode = mode
        self.leave_out = leave_out
        self.sessions = set()
        self.bound_session = ""
        self.calls = []

    def answer(self, sender, options, response, results):
        token = str(options.get("handle_token", "t%d" % len(self.calls)))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender_part(sender), token)
        request = Request(self.bus, path)

        def respond():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(20, respond)  # after the method's reply, as the portal answers
        return dbus.ObjectPath(path)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SHORTCUTS and name == "version" and self.mode != "no-shortcuts":
            return dbus.UInt32(1, variant_level=1)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        if self.mode == "no-shortcuts":
            raise dbus.exceptions.DBusException("no", name="org.freedesktop.DBus.Error.UnknownMethod")
        token = str(options.get("session_handle_token", "s%d" % len(self.sessions)))
        path = "/org/freedesktop/portal/desktop/session/%s/%s" % (sender_part(sender), token)
        Session(self.bus, path, self)
        self.sessions.add(path)
        # The handle is a string ("s"), as the portal has always sent it.
        return self.answer(sender, options, 0, {"session_handle": dbus.String(path, variant_level=1)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        for shortcut_id, props in shortcuts:
            self.calls.append((str(session), str(shortcut_id), str(props.get("description", "")),
                               str(props.get("preferred_trigger", ""))))
        if str(session) not in self.sessions:
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.DBus.Error.AccessDenied")
        if self.mode == "cancel":
            return self.answer(sender, options, 1, {})
        if self.mode == "refuse":
            return self.answer(sender, options, 2, {})
        self.bound_session = str(session)
        bound = []
        for shortcut_id, props in shortcuts:
            trigger = str(props.get("preferred_trigger", ""))
            if trigger == self.leave_out:
                continue
            bound.append(dbus.Struct((shortcut_id, dbus.Dictionary(
                {"description": props.get("description", ""), "trigger_description": trigger}, signature="sv"))))
        return self.answer(sender, options, 0,
                           {"shortcuts": dbus.Array(bound, signature="(sa{sv})", variant_level=1)})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def Activate(self, shortcut_id):
        self.Activated(dbus.ObjectPath(self.bound_session), shortcut_id, dbus.UInt64(1234),
                       dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def ActivateIn(self, session, shortcut_id):
        self.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(1234), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(ssss)")
    def Bound(self):
        return dbus.Array(self.calls, signature="(ssss)")

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def OpenSessions(self):
        return dbus.UInt32(len(self.sessions))


def main():
    mode, leave_out = "bind", ""
    args = sys.argv[1:]
    while args:
        arg = args.pop(0)
        if arg == "--leave-out":
            leave_out = args.pop(0)
        elif arg in ("--bind", "--cancel", "--refuse", "--no-shortcuts"):
            mode = arg[2:]
        else:
            sys.exit("unknown argument " + arg)
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, mode, leave_out)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    main()

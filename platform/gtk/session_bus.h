// Start-up without a session bus.
//
// With no session bus in the environment (DBUS_SESSION_BUS_ADDRESS unset and no bus socket in
// the runtime folder), GLib and libdbus "autolaunch" one through dbus-launch the first time any
// library asks for it: GTK's accessibility bridge, WebKit, its network process. Each attempt
// starts a dbus-daemon, and where it cannot note the bus's address in the home folder (a home
// that does not exist) it gives up after about three seconds; three of them held the window up
// for over nine seconds. A bus that does get launched, with the accessibility daemons it
// activates, lives on after the program, for the rest of the X session.
#pragma once

// When the environment names no session bus, tells every library of this process and of the
// processes it starts that there is none (DBUS_SESSION_BUS_ADDRESS=disabled:, which GDBus and
// libdbus both refuse at once). Call before gtk_init.
void DoWithoutAMissingSessionBus();

// Claims the Secret Service's bus name and then stops, so that every call to it goes unanswered.
#include <gio/gio.h>
#include <signal.h>

int main() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return 1;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 result = 0;
    if (!reply) return 1;
    g_variant_get(reply, "(u)", &result);
    if (result != 1 /* primary owner */) return 1;
    raise(SIGSTOP);
    return 0;
}

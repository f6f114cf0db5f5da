// A stand-in for the Secret Service on the session bus. It claims the service's bus name, then stops
// (SIGSTOP), which tells the test it is ready.
//   fake_secret_service                  stays stopped, so that every call to it goes unanswered;
//   fake_secret_service ERROR SECRET     once continued, answers as a service without the encrypted
//                                        transfer session: OpenSession of any algorithm but "plain"
//                                        fails with the D-Bus error ERROR, and every search finds one
//                                        item holding SECRET.
#include <gio/gio.h>
#include <signal.h>

#include <cstring>

namespace {

constexpr char service_path[] = "/org/freedesktop/secrets";
constexpr char session_path[] = "/org/freedesktop/secrets/session/1";
constexpr char item_path[] = "/org/freedesktop/secrets/collection/fake/1";

// The order of the two interfaces matters: main registers interfaces[0] at the service path and
// interfaces[1] at the session path.
constexpr char interfaces[] = R"(<node>
  <interface name='org.freedesktop.Secret.Service'>
    <method name='OpenSession'>
      <arg type='s' direction='in'/><arg type='v' direction='in'/>
      <arg type='v' direction='out'/><arg type='o' direction='out'/>
    </method>
    <method name='SearchItems'>
      <arg type='a{ss}' direction='in'/><arg type='ao' direction='out'/><arg type='ao' direction='out'/>
    </method>
    <method name='GetSecrets'>
      <arg type='ao' direction='in'/><arg type='o' direction='in'/><arg type='a{o(oayays)}' direction='out'/>
    </method>
  </interface>
  <interface name='org.freedesktop.Secret.Session'><method name='Close'/></interface>
</node>)";

// Both point into argv. main sets them before it registers the objects, so answer finds them
// filled in.
const char* refusal = nullptr;
const char* secret = nullptr;

// One handler serves both objects and tells the calls apart by method name alone. Each invocation
// takes exactly one reply, hence the return with every answer.
void answer(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
            GDBusMethodInvocation* call, gpointer) {
    if (std::strcmp(method, "OpenSession") == 0) {
        const gchar* algorithm = nullptr;
        g_variant_get_child(args, 0, "&s", &algorithm);
        if (std::strcmp(algorithm, "plain") != 0)
            return g_dbus_method_invocation_return_dbus_error(call, refusal, "this algorithm is not offered");
        return g_dbus_method_invocation_return_value(call,
                                                     g_variant_new("(vo)", g_variant_new_string(""), session_path));
    }
    if (std::strcmp(method, "SearchItems") == 0) {
        const gchar* found[] = {item_path, nullptr};
        // SearchItems replies with two lists, the unlocked items and the locked ones. The item is
        // in the first, so a client has nothing to unlock before it asks for the secret.
        const gchar* none[] = {nullptr};
        return g_dbus_method_invocation_return_value(call, g_variant_new("(^ao^ao)", found, none));
    }
    if (std::strcmp(method, "GetSecrets") == 0) {
        GVariantBuilder secrets;
        g_variant_builder_init(&secrets, G_VARIANT_TYPE("a{o(oayays)}"));
        // A secret is a struct of session, parameters, value and content type. The parameters are
        // an empty byte array because the plain transfer has none, and strlen keeps the
        // terminating zero out of the value.
        g_variant_builder_add(&secrets, "{o(o@ay@ays)}", item_path, session_path,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, secret, std::strlen(secret), 1),
                              "text/plain");
        return g_dbus_method_invocation_return_value(call, g_variant_new("(a{o(oayays)})", &secrets));
    }
    g_dbus_method_invocation_return_value(call, nullptr);  // Close
}

}  // namespace

int main(int argc, char** argv) {
    // Any other number of arguments gives the silent form, which registers no objects.
    const bool serving = argc == 3;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return 1;
    if (serving) {
        refusal = argv[1];
        secret = argv[2];
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaces, nullptr);
        const GDBusInterfaceVTable vtable = {answer, nullptr, nullptr, {}};
        // The objects are registered before the name is requested, so whoever sees the name owned
        // also finds them in place.
        if (!node || !g_dbus_connection_register_object(bus, service_path, node->interfaces[0], &vtable, nullptr,
                                                        nullptr, nullptr) ||
            !g_dbus_connection_register_object(bus, session_path, node->interfaces[1], &vtable, nullptr, nullptr,
                                               nullptr))
            return 1;
    }
    // Without queueing, a name that already has an owner gives a result other than 1 at once, and
    // the process exits with 1 instead of waiting for its turn.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 result = 0;
    if (!reply) return 1;
    g_variant_get(reply, "(u)", &result);
    if (result != 1 /* primary owner */) return 1;
    // Reached only with the name in hand, so a parent that waits for the child can tell ready
    // (stopped) from failed (exited with 1).
    raise(SIGSTOP);
    // Calls are answered from this loop, thus not before the process is continued. Nothing quits
    // the loop, so the serving form runs until it is ended from outside.
    if (serving) g_main_loop_run(g_main_loop_new(nullptr, false));
    return 0;
}

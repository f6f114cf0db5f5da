// The session's real keyring, seen from outside the library: secret-tool for the entry, and the bus for
// locking and unlocking the login collection.
#pragma once
#include <gio/gio.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "process.hpp"

namespace test_support {

// Attribute names and values in turn, the way secret-tool takes them as arguments. The helpers
// below pass the same four strings, so lookup, store, search and clear address one entry.
inline const char* const entry_attributes[] = {"service", "ir.torvi.desktop.signin", "username", "shared"};

// The entry's secret as secret-tool reads it, or nothing when it finds none.
inline std::optional<std::string> secret_tool_lookup() {
    const auto done = run("secret-tool", {"secret-tool", "lookup", entry_attributes[0], entry_attributes[1],
                                          entry_attributes[2], entry_attributes[3]});
    // A non-zero exit code covers a missing entry and a keyring that can't be reached alike, so
    // nullopt alone doesn't tell a caller which it was.
    if (done.code != 0) return std::nullopt;
    return done.out;
}

// The secret goes in through standard input, so it does not appear in the argument list.
inline bool secret_tool_store(const std::string& secret, const std::string& label = "stored by secret-tool") {
    return run("secret-tool", {"secret-tool", "store", "--label=" + label, entry_attributes[0], entry_attributes[1],
                               entry_attributes[2], entry_attributes[3]},
               secret)
               .code == 0;
}

// What `secret-tool search --all` prints for the entry: one block per item.
inline std::string secret_tool_search() {
    return run("secret-tool", {"secret-tool", "search", "--all", entry_attributes[0], entry_attributes[1],
                               entry_attributes[2], entry_attributes[3]})
        .out;
}

inline int item_count() {
    std::istringstream lines(secret_tool_search());
    int count = 0;
    // secret-tool heads each item's block with a path in brackets, while its other lines start
    // with a field name. Two items give two such lines and a count of 2; empty output gives 0.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("[")) ++count;
    return count;
}

// The exit code is dropped, so a clear that finds nothing passes unnoticed. Tests that depend on
// an empty entry check item_count() or load the record.
inline void clear_entry() {
    run("secret-tool", {"secret-tool", "clear", entry_attributes[0], entry_attributes[1], entry_attributes[2],
                        entry_attributes[3]});
}

class LoginCollection {
public:
    static constexpr const char* path = "/org/freedesktop/secrets/collection/login";

    // True means that the service sent a reply; its content, the locked paths and a prompt path,
    // is not looked at.
    static bool lock() {
        GVariantBuilder paths;
        g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
        g_variant_builder_add(&paths, "o", path);
        // g_variant_new consumes the builder, so there is nothing to clear afterwards.
        return call("org.freedesktop.Secret.Service", "Lock", g_variant_new("(ao)", &paths));
    }

    // Unlocks with the session's password, through the keyring's own interface, so that no prompt is needed.
    static bool unlock() {
        const char* password = std::getenv("TORVI_SESSION_KEYRING_PASSWORD");
        if (!password) return false;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return false;
        // The unlock call below takes the password as a Secret Service secret, which must belong
        // to a transfer session. "plain" negotiates one without encryption, and its input is an
        // empty string.
        GVariant* opened = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
            "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        bool ok = false;
        if (opened) {
            const char* session = nullptr;
            // "&o" borrows the path from `opened` instead of copying it, so `opened` may be
            // released only once the arguments are built.
            g_variant_get_child(opened, 1, "&o", &session);
            // A secret is a struct of session path, cipher parameters, value and content type. A
            // plain session has no parameters, hence the array of length 0; the password goes in
            // without its closing NUL.
            GVariant* args = g_variant_new(
                "(o(o@ay@ays))", path, session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
            GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                      "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                                      "UnlockWithMasterPassword", args, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            // Any reply counts as unlocked; the collection's state is not read back.
            ok = r != nullptr;
            if (r) g_variant_unref(r);
            g_variant_unref(opened);
        }
        g_object_unref(bus);
        return ok;
    }

private:
    static bool call(const char* iface, const char* method, GVariant* args) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return false;
        // The call takes over the floating `args`, so they are not released here. With no expected
        // reply type given, a reply of any shape is accepted.
        GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", iface,
                                                  method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        g_object_unref(bus);
        if (!r) return false;
        g_variant_unref(r);
        return true;
    }
};

}  // namespace test_support

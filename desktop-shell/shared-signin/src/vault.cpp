#include "shared_signin/vault.hpp"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "shared_signin/testing.hpp"
#include "shared_signin/transfer_crypto.hpp"

namespace shared_signin {
namespace {

constexpr auto store_deadline = std::chrono::seconds(5);
constexpr std::size_t max_utf16_units = 1280;

template <typename T>
struct GObjectPtr {
    T* p = nullptr;
    GObjectPtr() = default;
    explicit GObjectPtr(T* adopt) : p(adopt) {}
    GObjectPtr(GObjectPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& o) noexcept {
        std::swap(p, o.p);
        return *this;
    }
    ~GObjectPtr() {
        if (p) g_object_unref(p);
    }
    T* get() const { return p; }
};

struct GVariantPtr {
    GVariant* v = nullptr;
    GVariantPtr() = default;
    explicit GVariantPtr(GVariant* adopt) : v(adopt) {}
    GVariantPtr(GVariantPtr&& o) noexcept : v(std::exchange(o.v, nullptr)) {}
    GVariantPtr& operator=(GVariantPtr&&) = delete;
    ~GVariantPtr() {
        if (v) g_variant_unref(v);
    }
    GVariant* get() const { return v; }
};

struct GErrorPtr {
    GError* e = nullptr;
    ~GErrorPtr() {
        if (e) g_error_free(e);
    }
    GError** out() { return &e; }
};

const SecretSchema* signin_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s;
        std::memset(&s, 0, sizeof s);
        s.name = "ir.torvi.desktop.signin";
        // Items stored by other tools without the schema's name match as well.
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Cancels its GCancellable when the time runs out, so that a service that never answers cannot block a
// synchronous call for the bus's 25 s.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : cancellable_(g_cancellable_new()), timer_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        timer_.join();
        g_object_unref(cancellable_);
    }
    GCancellable* cancellable() const { return cancellable_; }
    bool expired() const { return g_cancellable_is_cancelled(cancellable_); }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread timer_;
};

std::string error_text(const Deadline& deadline, const GError* error) {
    if (deadline.expired()) return "the credential store did not answer within 5 s";
    return error ? error->message : "the credential store failed";
}

// The record's read goes to the Secret Service over D-Bus directly, with the calls a lookup needs:
// SearchItems, OpenSession, GetSecrets. The libsecret objects would first build proxies, load their
// properties and add match rules, round trips that a one-off read in a short-lived process pays for in
// full. None of these calls prompts.
constexpr char secrets_name[] = "org.freedesktop.secrets";
constexpr char secrets_path[] = "/org/freedesktop/secrets";
constexpr char secrets_service[] = "org.freedesktop.Secret.Service";
// The session that carries the secret encrypted; the "plain" one is taken only from a service without it.
constexpr char encrypted_algorithm[] = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

struct CallError {
    std::string text;
    bool not_supported = false;  // the service answered org.freedesktop.DBus.Error.NotSupported
};

// One method call of the service, bounded by the operation's deadline alone (the bus's own timeout
// would end it with another text first).
std::expected<GVariantPtr, CallError> secrets_call(GDBusConnection* bus, const char* path, const char* interface,
                                                   const char* method, GVariant* args, const char* reply_type,
                                                   const Deadline& deadline) {
    GErrorPtr error;
    GVariant* reply = g_dbus_connection_call_sync(bus, secrets_name, path, interface, method, args,
                                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, G_MAXINT,
                                                  deadline.cancellable(), error.out());
    if (reply) return GVariantPtr(reply);
    gchar* remote = error.e ? g_dbus_error_get_remote_error(error.e) : nullptr;
    CallError failed{error_text(deadline, error.e),
                     remote && std::strcmp(remote, "org.freedesktop.DBus.Error.NotSupported") == 0};
    g_free(remote);
    return std::unexpected(std::move(failed));
}

std::span<const unsigned char> byte_array(GVariant* bytes) {
    gsize length = 0;
    const auto* data = static_cast<const unsigned char*>(g_variant_get_fixed_array(bytes, &length, 1));
    return {data, data ? length : 0};
}

// A transfer session of the service, closed when the value goes; the close is sent without waiting
// for its answer (the service also ends it when the connection goes). An encrypted session holds its
// AES key.
class SecretSession {
public:
    SecretSession(GDBusConnection* bus, GVariant* opened) : bus_(bus) {
        const gchar* path = nullptr;
        g_variant_get_child(opened, 1, "&o", &path);
        path_ = path;
    }
    SecretSession(SecretSession&& other) noexcept
        : bus_(std::exchange(other.bus_, nullptr)), path_(std::move(other.path_)), key_(std::move(other.key_)) {}
    SecretSession& operator=(SecretSession&&) = delete;
    ~SecretSession() {
        if (!bus_) return;
        g_dbus_connection_call(bus_, secrets_name, path_.c_str(), "org.freedesktop.Secret.Session", "Close", nullptr,
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    const std::string& path() const { return path_; }
    bool encrypted() const { return key_.has_value(); }
    void set_key(SecretBytes key) { key_ = std::move(key); }

    // The value of one of GetSecrets' (oayays) secrets: decrypted with the session's key (its IV in
    // the parameters), or as sent in a plain session.
    std::expected<SecretBytes, std::string> value(GVariant* secret) const {
        const GVariantPtr parameters(g_variant_get_child_value(secret, 1));
        const GVariantPtr value(g_variant_get_child_value(secret, 2));
        if (!key_) return SecretBytes(byte_array(value.get()));
        return decrypt_transfer_secret(*key_, byte_array(parameters.get()), byte_array(value.get()));
    }

private:
    GDBusConnection* bus_;
    std::string path_;
    std::optional<SecretBytes> key_;
};

// The encrypted session: our public value out, the service's back, the AES key from both. A service
// that does not support the algorithm gets a plain session, as the system's own client library does.
std::expected<SecretSession, std::string> open_session(GDBusConnection* bus,
                                                       const std::expected<TransferKeyExchange, std::string>& exchange,
                                                       const Deadline& deadline) {
    if (!exchange) return std::unexpected(exchange.error());
    const auto& ours = exchange->public_key();
    GVariant* input = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, ours.data(), ours.size(), 1);
    auto opened = secrets_call(bus, secrets_path, secrets_service, "OpenSession",
                               g_variant_new("(sv)", encrypted_algorithm, input), "(vo)", deadline);
    if (!opened && opened.error().not_supported) {
        auto plain = secrets_call(bus, secrets_path, secrets_service, "OpenSession",
                                  g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)", deadline);
        if (!plain) return std::unexpected(plain.error().text);
        return SecretSession(bus, plain->get());
    }
    if (!opened) return std::unexpected(opened.error().text);
    SecretSession session(bus, opened->get());
    GVariant* boxed = nullptr;
    g_variant_get_child(opened->get(), 0, "v", &boxed);
    const GVariantPtr theirs(boxed);
    if (!g_variant_is_of_type(theirs.get(), G_VARIANT_TYPE_BYTESTRING))
        return std::unexpected("the credential store sent an invalid public key");
    auto key = exchange->session_key(byte_array(theirs.get()));
    if (!key) return std::unexpected(key.error());
    session.set_key(std::move(*key));
    return session;
}

struct MatchingSecret {
    std::optional<SecretBytes> secret;
    bool encrypted = false;  // whether the secret came through the encrypted session
};

// The secret of the first unlocked item matching (service, user): nothing when none matches; an
// error when a matching item is locked, since its secret cannot be seen without a prompt.
std::expected<MatchingSecret, std::string> read_matching_secret(const std::string& service, const std::string& user) {
    Deadline deadline{store_deadline};
    // OpenSSL's first use in a process costs about as much as connecting and searching, so our key pair
    // is made on a thread of its own meanwhile (a few milliseconds; waited for on every way out). Where
    // no thread can be started, it is made when it is needed.
    auto exchange = std::async(std::launch::async | std::launch::deferred, TransferKeyExchange::start);
    GErrorPtr error;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), error.out()));
    if (!bus.get()) return std::unexpected(error_text(deadline, error.e));

    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "service", service.c_str());
    g_variant_builder_add(&attributes, "{ss}", "username", user.c_str());
    auto found = secrets_call(bus.get(), secrets_path, secrets_service, "SearchItems",
                              g_variant_new("(a{ss})", &attributes), "(aoao)", deadline);
    if (!found) return std::unexpected(found.error().text);
    const GVariantPtr unlocked(g_variant_get_child_value(found->get(), 0));
    const GVariantPtr locked(g_variant_get_child_value(found->get(), 1));
    if (g_variant_n_children(locked.get()) > 0) return std::unexpected("the credential store is locked");
    if (g_variant_n_children(unlocked.get()) == 0) return MatchingSecret{};
    const gchar* item = nullptr;
    g_variant_get_child(unlocked.get(), 0, "&o", &item);

    // The session is needed only for the secret itself.
    const auto session = open_session(bus.get(), exchange.get(), deadline);
    if (!session) return std::unexpected(session.error());

    const gchar* items[] = {item, nullptr};
    auto secrets = secrets_call(bus.get(), secrets_path, secrets_service, "GetSecrets",
                                g_variant_new("(^aoo)", items, session->path().c_str()), "(a{o(oayays)})", deadline);
    if (!secrets) return std::unexpected(secrets.error().text);
    const GVariantPtr by_item(g_variant_get_child_value(secrets->get(), 0));
    const GVariantPtr secret(g_variant_lookup_value(by_item.get(), item, G_VARIANT_TYPE("(oayays)")));
    if (!secret.get()) return std::unexpected("the credential store gave no secret");
    auto value = session->value(secret.get());
    if (!value) return std::unexpected(value.error());
    return MatchingSecret{.secret = std::move(*value), .encrypted = session->encrypted()};
}

std::size_t utf16_units(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;  // one per character
        if ((c & 0xF8) == 0xF0) ++units;  // a character beyond the BMP takes a surrogate pair
    }
    return units;
}

using ItemList = std::vector<GObjectPtr<SecretItem>>;

}  // namespace

struct VaultEntry::Impl {
    Deadline deadline{store_deadline};
    GObjectPtr<SecretService> service;
    std::string service_name;
    std::string user;

    std::string error_text(const GError* error) const { return shared_signin::error_text(deadline, error); }

    GHashTable* attributes() const {
        GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service_name.c_str()));
        g_hash_table_insert(table, const_cast<char*>("username"), const_cast<char*>(user.c_str()));
        return table;
    }

    // Every matching item in any collection; a locked one is an error, since its secret cannot be seen
    // or replaced without a prompt.
    std::expected<ItemList, std::string> matches() {
        GErrorPtr error;
        GHashTable* attrs = attributes();
        GList* found = secret_service_search_sync(service.get(), signin_schema(), attrs, SECRET_SEARCH_ALL,
                                                  deadline.cancellable(), error.out());
        g_hash_table_unref(attrs);
        if (error.e) return std::unexpected(error_text(error.e));
        ItemList items;
        for (GList* l = found; l; l = l->next) items.emplace_back(static_cast<SecretItem*>(l->data));
        g_list_free(found);
        for (const auto& item : items)
            if (secret_item_get_locked(item.get())) return std::unexpected("the credential store is locked");
        return items;
    }
};

VaultEntry::VaultEntry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VaultEntry::VaultEntry(VaultEntry&&) noexcept = default;
VaultEntry& VaultEntry::operator=(VaultEntry&&) noexcept = default;
VaultEntry::~VaultEntry() = default;

std::expected<VaultEntry, std::string> open_vault_entry(const SignInContext& context) {
    auto impl = std::make_unique<VaultEntry::Impl>();
    impl->service_name = context.service;
    impl->user = context.user;
    GErrorPtr error;
    impl->service = GObjectPtr<SecretService>(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, impl->deadline.cancellable(), error.out()));
    if (!impl->service.get()) return std::unexpected(impl->error_text(error.e));
    return VaultEntry(std::move(impl));
}

VaultCoordinates vault_coordinates() { return {"ir.torvi.desktop.signin", "shared"}; }

std::expected<std::optional<SharedRecord>, std::string> load_shared_record(const SignInContext& context) {
    return load_shared_record(VaultCoordinates{context.service, context.user});
}

std::expected<std::optional<SharedRecord>, std::string> load_shared_record(const VaultCoordinates& at) {
    const auto read = read_matching_secret(std::string(at.service), std::string(at.user));
    if (!read) return std::unexpected(read.error());
    if (!read->secret) return std::optional<SharedRecord>();
    return parse_shared_record(read->secret->text());
}

std::expected<VaultSecretRead, std::string> read_vault_secret_for_tests(const SignInContext& context) {
    const auto read = read_matching_secret(context.service, context.user);
    if (!read) return std::unexpected(read.error());
    if (!read->secret) return VaultSecretRead{};
    return VaultSecretRead{.secret = std::string(read->secret->text()),
                           .algorithm = read->encrypted ? encrypted_algorithm : "plain"};
}

std::expected<void, std::string> vault_store(const SignInContext& context, std::string_view text) {
    if (utf16_units(text) > max_utf16_units) return std::unexpected("the record is too long for the credential store");
    auto entry = open_vault_entry(context);
    if (!entry) return std::unexpected(entry.error());
    auto& impl = entry->impl();
    auto items = impl.matches();
    if (!items) return std::unexpected(items.error());
    SecretValue* value = secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain");
    GErrorPtr error;
    if (!items->empty()) {
        // Replace the secret of the item already there, whichever tool created it.
        const bool ok = secret_item_set_secret_sync(items->front().get(), value, impl.deadline.cancellable(),
                                                    error.out());
        secret_value_unref(value);
        if (!ok) return std::unexpected(impl.error_text(error.e));
        for (std::size_t i = 1; i < items->size(); ++i) {
            if (!secret_item_delete_sync((*items)[i].get(), impl.deadline.cancellable(), error.out()))
                return std::unexpected(impl.error_text(error.e));
        }
        return {};
    }
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        impl.service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, impl.deadline.cancellable(),
        error.out()));
    if (!collection.get()) {
        secret_value_unref(value);
        return std::unexpected(error.e ? impl.error_text(error.e) : "the credential store has no default collection");
    }
    // Creating an item in a locked collection would ask for an unlock prompt.
    if (secret_collection_get_locked(collection.get())) {
        secret_value_unref(value);
        return std::unexpected("the credential store is locked");
    }
    GHashTable* attrs = impl.attributes();
    const std::string label = context.user + "." + context.service;
    GObjectPtr<SecretItem> created(secret_item_create_sync(collection.get(), signin_schema(), attrs, label.c_str(),
                                                           value, SECRET_ITEM_CREATE_NONE,
                                                           impl.deadline.cancellable(), error.out()));
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    if (!created.get()) return std::unexpected(impl.error_text(error.e));
    return {};
}

std::expected<void, std::string> vault_delete(const SignInContext& context) {
    auto entry = open_vault_entry(context);
    if (!entry) return std::unexpected(entry.error());
    auto& impl = entry->impl();
    auto items = impl.matches();
    if (!items) return std::unexpected(items.error());
    for (const auto& item : *items) {
        GErrorPtr error;
        if (!secret_item_delete_sync(item.get(), impl.deadline.cancellable(), error.out()))
            return std::unexpected(impl.error_text(error.e));
    }
    return {};
}

}  // namespace shared_signin

#include "shared_signin/vault.hpp"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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

    std::string error_text(const GError* error) const {
        if (deadline.expired()) return "the credential store did not answer within 5 s";
        return error ? error->message : "the credential store failed";
    }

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

std::expected<std::optional<SharedRecord>, std::string> load_shared_record(const SignInContext& context) {
    auto entry = open_vault_entry(context);
    if (!entry) return std::unexpected(entry.error());
    auto& impl = entry->impl();
    auto items = impl.matches();
    if (!items) return std::unexpected(items.error());
    if (items->empty()) return std::optional<SharedRecord>();
    SecretItem* item = items->front().get();
    GErrorPtr error;
    if (!secret_item_load_secret_sync(item, impl.deadline.cancellable(), error.out()))
        return std::unexpected(impl.error_text(error.e));
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return std::unexpected("the credential store gave no secret");
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    std::optional<SharedRecord> record = parse_shared_record(std::string_view(data, length));
    secret_value_unref(value);
    return record;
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

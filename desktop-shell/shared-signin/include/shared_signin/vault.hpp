// The credential-store entry of the shared record: one item of the Secret Service's default collection,
// found by the attributes service and username, label "shared.ir.torvi.desktop.signin", the record's
// JSON as its UTF-8 secret. Other desktop apps of the platform read the same item, so this form is fixed.
// No call prompts; a locked item or collection is an error; every operation ends within 5 s.
#pragma once
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared_signin/context.hpp"
#include "shared_signin/record.hpp"

namespace shared_signin {

// A connection to the credential store for (service, user), bounded by the 5 s of one operation.
class VaultEntry {
public:
    struct Impl;
    explicit VaultEntry(std::unique_ptr<Impl> impl);
    VaultEntry(VaultEntry&&) noexcept;
    VaultEntry& operator=(VaultEntry&&) noexcept;
    ~VaultEntry();
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The entry, or the store's error text.
std::expected<VaultEntry, std::string> open_vault_entry(const SignInContext& context);

// A valid record; nothing when there is no entry or it holds no valid record; or the store's error text.
// Read with three calls of the Secret Service (a search, an encrypted transfer session, the secret), not
// through the connection above, since a reader in a short-lived process pays for every round trip.
std::expected<std::optional<SharedRecord>, std::string> load_shared_record(const SignInContext& context);
// The same at the given coordinates, for a reader that needs no other part of a context (and so does not
// load the HTTP client's libraries).
std::expected<std::optional<SharedRecord>, std::string> load_shared_record(const VaultCoordinates& at);

// Stores the text as the entry's secret, replacing the one matching item whatever wrote it and removing
// further matches. A text of more than 1280 UTF-16 units is refused before anything is stored.
std::expected<void, std::string> vault_store(const SignInContext& context, std::string_view text);

// Removes every matching item; no entry is success.
std::expected<void, std::string> vault_delete(const SignInContext& context);

}  // namespace shared_signin

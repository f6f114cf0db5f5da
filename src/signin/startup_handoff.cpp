#include "signin/startup_handoff.hpp"

#include <expected>
#include <utility>

#include "shared_signin/device_lock.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/shared_dir.hpp"
#include "shared_signin/stamp.hpp"
#include "shared_signin/url.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_seen.hpp"
#include "signin/signin_log.hpp"
#include "signin/signin_platform.hpp"
#include "signin/signin_switch.hpp"

namespace ss = shared_signin;

namespace {

using Handoff = std::expected<std::string, StartupReason>;  // the session address, or why not

// The steps under the device lock: read the record, refresh it, store the rotated record, ask for a
// ticket. Error texts of the store and the client are dropped; only the reason remains.
Handoff handoff_under_lock(ss::SignInContext& context, std::string_view start) {
    const auto stored = ss::load_shared_record(context);
    if (!stored) return std::unexpected(StartupReason::no_vault);
    if (!stored->has_value()) return std::unexpected(StartupReason::no_record);
    const ss::SharedRecord& record = **stored;

    const auto tokens = ss::refresh_session(context.client, record.refresh_token);
    if (!tokens) {
        if (tokens.error() != ss::NetError::refused) return std::unexpected(StartupReason::offline);
        (void)ss::vault_delete(context);
        return std::unexpected(StartupReason::refused);
    }

    // The rotated token is stored before the ticket is asked for: the old one is spent now.
    const auto rotated = ss::make_shared_record(record.user_id, tokens->refresh_token);
    if (!rotated) return std::unexpected(StartupReason::no_vault);
    const std::string text = ss::shared_record_json(*rotated);
    if (text.empty() || !ss::vault_store(context, text)) return std::unexpected(StartupReason::no_vault);

    const auto ticket = ss::issue_ticket(context.client, tokens->access_token);
    if (!ticket) {
        if (ticket.error() != ss::NetError::refused) return std::unexpected(StartupReason::offline);
        (void)ss::vault_delete(context);
        return std::unexpected(StartupReason::refused);
    }
    return ss::sso_session_url(context.client.base(), *ticket, ss::path_and_query(start));
}

}  // namespace

std::string_view startup_reason_text(StartupReason reason) {
    switch (reason) {
        case StartupReason::no_record: return "no-record";
        case StartupReason::refused: return "refused";
        case StartupReason::offline: return "offline";
        case StartupReason::busy: return "busy";
        case StartupReason::no_vault: return "no-vault";
    }
    return "offline";
}

std::string startup_handoff(std::string_view start) {
    if (!shared_signin_enabled()) {
        signin_log("start: off");
        return std::string(start);
    }
    std::string to_open;
    {
        ss::SignInContext context = app_signin_context(ss::signin_dir());
        // A sign-out made before this run is already answered by what this run opens.
        last_seen_signed_out_at.exchange(ss::read_signed_out_at(context.dir));

        Handoff handoff = std::unexpected(StartupReason::busy);
        if (auto lock = ss::acquire_device_lock(context.dir, context.lock_timeout)) {
            handoff = handoff_under_lock(context, start);
            ss::release_device_lock(*lock);
        }

        if (handoff) {
            signin_log("start: shared session \u2192 ticket hand-off");
            to_open = std::move(*handoff);
        } else {
            signin_log("start: own sign-in (" + std::string(startup_reason_text(handoff.error())) + ")");
            to_open = std::string(start);
        }
    }  // the context, its HTTP client included, goes after the log line
    return to_open;
}

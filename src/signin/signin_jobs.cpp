#include "signin/signin_jobs.hpp"

#include <optional>
#include <utility>

#include "shared_signin/device_lock.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/sign_out.hpp"
#include "shared_signin/vault.hpp"
#include "signin/signin_log.hpp"
#include "signin/signin_platform.hpp"
#include "signin/white_space.hpp"

namespace ss = shared_signin;

namespace {

JobResult fail(ss::SignInError error) { return std::unexpected(ss::signin_error_text(error)); }
JobResult fail_text(const char* text) { return fail({ss::SignInError::Kind::text, text}); }
JobResult fail_no_vault() { return fail({ss::SignInError::Kind::no_vault, {}}); }

// Makes the record of a redeemed session and stores it, replacing any stored one. The session's access
// token is not used.
JobResult store_session(const ss::SignInContext& context, const ss::ClientSession& session) {
    const auto record = ss::make_shared_record(session.user_id, session.refresh_token);
    if (!record) return fail_no_vault();
    const std::string text = ss::shared_record_json(*record);
    if (text.empty()) return fail_no_vault();
    if (!ss::vault_store(context, text)) return fail_no_vault();
    return true;
}

// Runs the work under the device lock, which is released whatever the outcome. Any lock error is busy;
// its text is dropped.
template <class Work>
JobResult under_device_lock(const ss::SignInContext& context, Work&& work) {
    auto lock = ss::acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return fail({ss::SignInError::Kind::busy, {}});
    JobResult result = work();
    ss::release_device_lock(*lock);
    return result;
}

// The log text of a job: "<name>: shared record written" or "<name>: <error>".
void log_store_result(const char* name, const JobResult& result) {
    std::string text = name;
    text += result ? ": shared record written" : ": " + result.error();
    signin_log(text);
}

}  // namespace

ss::SignInError job_error(ss::NetError error) {
    switch (error) {
        case ss::NetError::refused: return {ss::SignInError::Kind::refused, {}};
        case ss::NetError::unavailable: return {ss::SignInError::Kind::text, "unavailable"};
        case ss::NetError::bad_reply: return {ss::SignInError::Kind::text, "bad-reply"};
    }
    return {ss::SignInError::Kind::text, "unavailable"};
}

JobResult mint_job(MintJob job) {
    JobResult result = [&]() -> JobResult {
        ss::SignInContext context = app_signin_context(std::move(job.dir));
        if (is_blank(job.access)) return fail_text("bad-token");
        return under_device_lock(context, [&]() -> JobResult {
            const auto ticket = ss::issue_ticket(context.client, job.access);
            if (!ticket) return fail(job_error(ticket.error()));
            const auto session = ss::redeem_ticket(context.client, *ticket);
            if (!session) return fail(job_error(session.error()));
            return store_session(context, *session);
        });
    }();  // the lock, then the context, are released before the log line
    log_store_result("mint", result);
    return result;
}

JobResult adopt_job(AdoptJob job) {
    JobResult result = [&]() -> JobResult {
        ss::SignInContext context = app_signin_context(std::move(job.dir));
        if (is_blank(job.ticket)) return fail_text("bad-ticket");
        return under_device_lock(context, [&]() -> JobResult {
            const auto session = ss::redeem_ticket(context.client, job.ticket);
            if (!session) return fail(job_error(session.error()));
            return store_session(context, *session);
        });
    }();
    log_store_result("adopt", result);
    return result;
}

JobResult forget_job(ForgetJob job) {
    JobResult result = [&]() -> JobResult {
        ss::SignInContext context = app_signin_context(std::move(job.dir));
        const auto signed_out = ss::sign_out_everywhere(context);
        if (!signed_out) return fail(signed_out.error());
        return *signed_out;
    }();
    if (!result) {
        signin_log("forget: " + result.error());
    } else {
        signin_log(*result ? "forget: record removed" : "forget: no record");
    }
    return result;
}

#include "signin/signin_commands.hpp"

#include <utility>

#include "deskview/url.hpp"
#include "main/own_page.hpp"
#include "main/start_address.hpp"
#include "shared_signin/shared_dir.hpp"
#include "shared_signin/stamp.hpp"
#include "shared_signin/vault.hpp"
#include "signin/last_seen.hpp"
#include "signin/signin_log.hpp"
#include "signin/signin_switch.hpp"

JobResult await_job(std::future<JobResult> job) {
    try {
        return job.get();
    } catch (...) {
        return std::unexpected(std::string("worker"));
    }
}

namespace {

void answer(deskview::Invoke& call, const JobResult& result) {
    if (result) return call.resolve(*result);
    call.reject(result.error());
}

// Runs the job on the blocking pool; once it has ended, then gets its result as a task on the worker pool.
// Nothing waits for the job in between.
template <class Job>
void after_job(deskview::App& app, JobResult (*work)(Job), Job job, std::move_only_function<void(JobResult)> then) {
    app.spawn_blocking_then([work, job = std::move(job)]() mutable { return work(std::move(job)); },
                            [&app, then = std::move(then)](std::future<JobResult> done) mutable {
                                app.spawn([then = std::move(then), result = await_job(std::move(done))]() mutable {
                                    then(std::move(result));
                                });
                            });
}

// The shape of both commands that hand a text of the page to a job: the argument, then the own-page and
// switch checks, then the job's result as the answer.
template <class Job>
void run_page_text_job(deskview::Invoke& call, const char* name, JobResult (*work)(Job)) {
    auto text = call.arg_string(name);
    if (!text) return call.reject(text.error());
    if (!is_own_page(call)) return call.reject("no");
    if (!shared_signin_enabled()) return call.resolve(false);
    deskview::App& app = call.app();
    after_job(app, work, Job{shared_signin::signin_dir(), std::move(*text)},
              [call = std::move(call)](JobResult result) mutable { answer(call, result); });
}

}  // namespace

void torvi_signin_mint(deskview::Invoke& call) { run_page_text_job(call, "access", mint_job); }

void torvi_signin_share(deskview::Invoke& call) { run_page_text_job(call, "ticket", adopt_job); }

void torvi_signin_state(deskview::Invoke& call) {
    if (!is_own_page(call)) return call.reject("no");
    bool signed_in = false;
    if (shared_signin_enabled()) {
        // A read needs only the store's coordinates: no directory, lock or HTTP client.
        const auto record = shared_signin::load_shared_record(shared_signin::vault_coordinates());
        signed_in = record && record->has_value();
    }
    call.resolve(deskview::Json{{"signed_in", signed_in}});
}

void run_forget_job(deskview::App& app, std::move_only_function<void(JobResult)> then) {
    if (!shared_signin_enabled()) return then(false);
    after_job(app, forget_job, ForgetJob{shared_signin::signin_dir()}, std::move(then));
}

void torvi_signin_forget(deskview::Invoke& call) {
    deskview::App& app = call.app();
    run_forget_job(app, [call = std::move(call)](JobResult result) mutable { answer(call, result); });
}

void torvi_signin_forget_here(deskview::Invoke& call) {
    if (!is_own_page(call)) return call.reject("no");
    deskview::App& app = call.app();
    run_forget_job(app, [call = std::move(call)](JobResult result) mutable {
        if (!result) return call.reject(result.error());
        // This app knows of its own sign-out: the watch must not act on the stamp again.
        last_seen_signed_out_at.exchange(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
        signin_log("forget: this app clears its cookies now");
        (void)call.window().clear_all_browsing_data();
        if (const auto panel = deskview::url::parse(panel_address())) (void)call.window().navigate(panel->serialize());
        call.resolve(*result);
    });
}

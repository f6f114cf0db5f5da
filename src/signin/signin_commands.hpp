// The sign-in commands of the page. torvi_signin_state runs on the main thread; the others run as tasks
// on the async runtime that start their job on the blocking pool and go on, on a worker again, when it has
// ended: no worker is held while a job waits for the lock or the platform.
#pragma once
#include <functional>
#include <future>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "signin/signin_jobs.hpp"

void torvi_signin_mint(deskview::Invoke& call);
void torvi_signin_share(deskview::Invoke& call);
void torvi_signin_state(deskview::Invoke& call);
void torvi_signin_forget(deskview::Invoke& call);
void torvi_signin_forget_here(deskview::Invoke& call);

// A finished job's result from its future; a job that threw, or was dropped unrun, is "worker".
JobResult await_job(std::future<JobResult> job);

// The part both forget commands share: then gets false at once when shared sign-in is off, else the
// forget job's result, or "worker" when the job ended without one.
void run_forget_job(deskview::App& app, std::move_only_function<void(JobResult)> then);

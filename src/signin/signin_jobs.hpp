// The blocking work of the sign-in commands. Each job runs once on the blocking pool: it assembles its
// own context, takes the device lock at most once, writes exactly one log line and gives one result.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "shared_signin/context.hpp"
#include "shared_signin/net.hpp"

struct MintJob {
    std::filesystem::path dir;
    std::string access;  // the page's access token, exactly as sent
};

struct AdoptJob {
    std::filesystem::path dir;
    std::string ticket;  // the page's ticket, exactly as sent
};

struct ForgetJob {
    std::filesystem::path dir;
};

// A boolean on success, else the error's display text ("busy", "refused", "no-vault", "bad-token", ...).
using JobResult = std::expected<bool, std::string>;

// One table for both platform calls and both jobs.
shared_signin::SignInError job_error(shared_signin::NetError error);

// Turns the page's access token into a ticket, redeems it and stores the session as the shared record.
JobResult mint_job(MintJob job);
// Redeems the page's ticket and stores the session as the shared record.
JobResult adopt_job(AdoptJob job);
// Signs out everywhere; true when a valid record was removed.
JobResult forget_job(ForgetJob job);

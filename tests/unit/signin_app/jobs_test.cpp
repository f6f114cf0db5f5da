// The jobs' exits before any request: a blank token or ticket, and a lock held elsewhere. Each writes
// its one log line, and none leaves a lock file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "signin/signin_jobs.hpp"

namespace fs = std::filesystem;

namespace {

class SigninJobs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("signin-jobs-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SigninJobs, BlankTextsEndBeforeTheLock) {
    // A shared directory below a plain file: any attempt at the lock would fail there as busy.
    std::ofstream(dir_ / "file") << "not a directory";
    const fs::path unusable = dir_ / "file" / "signin";
    for (const char* blank : {"", "   ", "\t\n", "\u00a0", "\u3000 "}) {
        SCOPED_TRACE(blank);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mint_job({unusable, blank}), JobResult(std::unexpected(std::string("bad-token"))));
        EXPECT_EQ(adopt_job({unusable, blank}), JobResult(std::unexpected(std::string("bad-ticket"))));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[torvi-signin] mint: bad-token\n[torvi-signin] adopt: bad-ticket\n");
    }
    // The same place for a real token is busy: the lock cannot be taken there.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mint_job({unusable, "at-token"}), JobResult(std::unexpected(std::string("busy"))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[torvi-signin] mint: busy\n");
}

TEST_F(SigninJobs, ALockHeldElsewhereIsBusyAndStaysItsOwner) {
    std::ofstream(dir_ / "device.lock") << "other";
    testing::internal::CaptureStderr();
    EXPECT_EQ(mint_job({dir_, " token "}), JobResult(std::unexpected(std::string("busy"))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[torvi-signin] mint: busy\n");
    EXPECT_TRUE(fs::exists(dir_ / "device.lock"));  // another's lock is never removed
}

}  // namespace

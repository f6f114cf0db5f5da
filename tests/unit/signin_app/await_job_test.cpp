// A job's task that ends without a result answers "worker"; a result passes unchanged.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>

#include "signin/signin_commands.hpp"

namespace {

TEST(AwaitJob, AJobWithoutAResultIsWorker) {
    const JobResult worker = std::unexpected(std::string("worker"));

    std::packaged_task<JobResult()> panics([]() -> JobResult { throw std::runtime_error("job panicked"); });
    auto panicked = panics.get_future();
    panics();
    EXPECT_EQ(await_job(std::move(panicked)), worker);

    std::future<JobResult> dropped;
    {
        std::packaged_task<JobResult()> never([] { return JobResult(true); });
        dropped = never.get_future();
    }  // destroyed unrun, as a cancelled job is
    EXPECT_EQ(await_job(std::move(dropped)), worker);

    for (const JobResult& result : {JobResult(true), JobResult(false), JobResult(std::unexpected(std::string("busy")))}) {
        std::promise<JobResult> done;
        done.set_value(result);
        EXPECT_EQ(await_job(done.get_future()), result);
    }
}

}  // namespace

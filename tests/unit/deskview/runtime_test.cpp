/*
 * Exercises App without running its event loop: background tasks, blocking jobs, values shared by
 * type, listeners, and window operations that must fail instead of waiting for a loop. Each test
 * but the last makes its own App on the test thread, which then counts as the main thread. The
 * last one drives a MainQueue directly and turns the default GLib context by hand, so that it
 * decides when posted work runs or is dropped.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "deskview/app.hpp"
#include "main_queue.hpp"

namespace deskview {
namespace {

AppConfig plain_config() {
    AppConfig config;
    config.identifier = "test.runtime";
    return config;
}

TEST(Runtime, SpawnedTasksRunOffTheMainThreadAndAThrowingOneStopsNothing) {
    App app(plain_config());
    // An exception that left a thread's function would end the process through std::terminate, so
    // the runtime has to catch it. The second task shows that tasks still run afterwards.
    app.spawn([] { throw std::runtime_error("task broke"); });
    std::promise<bool> on_main;
    auto answer = on_main.get_future();
    // A move-only capture, as an Invoke moved into a task.
    app.spawn([&app, done = std::move(on_main), owned = std::make_unique<int>(1)]() mutable { done.set_value(app.on_main_thread()); });
    // The bounded wait turns a lost task into a failure instead of a hang, and the assertion keeps
    // the get() below from blocking.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(answer.get());
    EXPECT_TRUE(app.on_main_thread());
}

TEST(Runtime, ABlockingJobGivesItsValueOrRethrowsOnJoin) {
    App app(plain_config());
    auto value = app.spawn_blocking([] { return std::string("minted"); });
    auto failed = app.spawn_blocking([]() -> int { throw std::runtime_error("join failed"); });
    auto nothing = app.spawn_blocking([] {});
    EXPECT_EQ(value.get(), "minted");
    // Written out instead of using EXPECT_THROW, which checks the type alone; the message has to
    // survive the trip through the future as well.
    try {
        failed.get();
        ADD_FAILURE() << "no exception from a throwing job";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "join failed");
    }
    EXPECT_NO_THROW(nothing.get());
}

TEST(Runtime, AContinuationGetsTheJobsOutcomeOnce) {
    App app(plain_config());
    std::promise<std::string> value, failure;
    auto minted = value.get_future(), thrown = failure.get_future();
    // A move-only capture, as an Invoke moved into the continuation.
    app.spawn_blocking_then([] { return std::string("minted"); },
                            [done = std::move(value), owned = std::make_unique<int>(1)](std::future<std::string> f) mutable {
                                // The continuation gets the future itself, not the value, so one
                                // signature serves success and failure: get() returns the text
                                // here and rethrows in the next case.
                                done.set_value(f.get());
                            });
    app.spawn_blocking_then([]() -> int { throw std::runtime_error("join failed"); },
                            [done = std::move(failure)](std::future<int> f) mutable {
                                try {
                                    f.get();
                                    done.set_value("no exception");
                                } catch (const std::runtime_error& e) {
                                    done.set_value(e.what());
                                }
                            });
    EXPECT_EQ(minted.get(), "minted");
    EXPECT_EQ(thrown.get(), "join failed");

    // A job dropped unrun still hands its future on, broken, and only once.
    int calls = 0;
    bool broken = false;
    {
        // The block destroys this object without running it. Its packaged_task has to be abandoned
        // before the continuation is called, since that is what stores broken_promise; otherwise
        // the get() inside would wait for ever.
        detail::BlockingThen<int, std::function<void(std::future<int>)>> dropped(
            std::packaged_task<int()>([] { return 1; }), [&](std::future<int> f) {
                ++calls;
                try {
                    f.get();
                } catch (const std::future_error& e) {
                    broken = e.code() == std::future_errc::broken_promise;
                }
            });
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(broken);
}

TEST(Runtime, BlockingJobsDoNotHoldUpTheWorkers) {
    App app(plain_config());
    std::promise<void> release;
    // A shared_future can be copied, so each of the 64 jobs waits on its own copy of the same
    // signal.
    auto released = release.get_future().share();
    // Fill every blocking thread and more; the worker pool still runs its task.
    std::vector<std::future<void>> jobs;
    for (int i = 0; i < 64; ++i) jobs.push_back(app.spawn_blocking([released] { released.wait(); }));
    std::promise<void> ran;
    auto worker_ran = ran.get_future();
    app.spawn([&ran] { ran.set_value(); });
    EXPECT_EQ(worker_ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Released only after the check: the jobs must still be blocking while the worker task runs,
    // or the test would prove nothing.
    release.set_value();
    for (auto& job : jobs) job.get();
}

// Carries its own mutex because state<Counter>() gives each thread the same object, and a lock
// around the lookup alone would not guard the increments.
struct Counter {
    std::mutex mutex;
    int value = 0;
};

TEST(ManagedState, OneValuePerTypeRegisteredOnceAndShared) {
    App app(plain_config());
    EXPECT_EQ(app.state<Counter>(), nullptr);
    auto first = std::make_shared<Counter>();
    first->value = 1;
    EXPECT_TRUE(app.manage(first));
    // A second value of the same type is refused and the first one stays, as the pointer
    // comparison below shows.
    EXPECT_FALSE(app.manage(std::make_shared<Counter>()));
    EXPECT_EQ(app.state<Counter>(), first);
    EXPECT_EQ(app.state<int>(), nullptr);

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&app] {
            for (int k = 0; k < 1000; ++k) {
                auto counter = app.state<Counter>();
                std::lock_guard lock(counter->mutex);
                ++counter->value;
            }
        });
    for (auto& t : threads) t.join();
    // 1 set at the start plus 4 threads x 1000 increments.
    EXPECT_EQ(first->value, 4001);
}

TEST(ManagedEvents, EmitWithoutALoopStillReachesProcessListeners) {
    App app(plain_config());
    std::promise<Json> heard;
    auto payload = heard.get_future();
    auto id = app.listen("torvi://update-progress", [&](const Json& p) { heard.set_value(p); });
    std::thread([&app] { app.emit("torvi://update-progress", Json{{"percent", -1}}); }).join();
    EXPECT_EQ(payload.get(), (Json{{"percent", -1}}));
    // If the listener were still there, the next emit would call set_value a second time, which
    // throws on a promise already satisfied.
    app.unlisten(id);
    app.emit("torvi://update-progress", 1);  // nobody listens: nothing happens
}

TEST(WindowsWithoutALoop, OperationsAnswerErrorsInsteadOfWaiting) {
    App app(plain_config());
    WindowOptions options;
    options.label = "main";
    EXPECT_EQ(app.create_window(options).error(), "the event loop is not running");
    EXPECT_FALSE(app.get_window("main"));
    EXPECT_TRUE(app.windows().empty());

    // A Window is only a label tied to an app, so one can be made for a window that does not
    // exist; the operations report it.
    Window missing(&app, "main");
    EXPECT_EQ(missing.title().error(), "window main not found");  // on the main thread: looked up at once
    std::expected<std::string, std::string> from_worker;
    // From another thread the lookup would have to go through the main thread. With no loop to
    // serve it, the call must return an error, or this join would hang.
    std::thread([&] { from_worker = missing.url(); }).join();
    EXPECT_EQ(from_worker.error(), "the event loop is not running");

    bool ran = false;
    std::thread([&] { app.run_on_main([&] { ran = true; }); }).join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(app.post_to_main([] {}));
}

TEST(MainThreadWork, AWaiterSeesItsWorkRunOrDropped) {
    detail::MainQueue queue;
    EXPECT_FALSE(queue.post([] {}));  // not open yet
    queue.open();

    std::promise<bool> first;
    auto ran = first.get_future();
    // run_and_wait blocks until its work has run, so it needs its own thread while this one turns
    // the GLib context.
    std::thread poster([&] { first.set_value(detail::run_and_wait(queue, [] {})); });
    while (ran.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(ran.get());
    poster.join();

    // Work still queued when the loop ends is dropped, and its waiter goes on.
    std::promise<bool> second;
    auto dropped = second.get_future();
    // The loop below only asks whether something is pending and dispatches nothing, so close()
    // finds the work still queued.
    std::thread waiter([&] { second.set_value(detail::run_and_wait(queue, [] { ADD_FAILURE() << "dropped work ran"; })); });
    while (!g_main_context_pending(nullptr)) std::this_thread::yield();
    queue.close();
    EXPECT_FALSE(dropped.get());
    waiter.join();
    // Once closed, the queue refuses at once, even on the thread that would have run the work.
    EXPECT_FALSE(detail::run_and_wait(queue, [] {}));
}

}  // namespace
}  // namespace deskview

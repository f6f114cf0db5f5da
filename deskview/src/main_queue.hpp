// Work handed to the main thread from any thread. Open while the event loop runs; closing drops
// what is still queued, so a waiter learns the work will never run (see run_and_wait).
#pragma once
#include <deque>
#include <functional>
#include <mutex>

namespace deskview::detail {

class MainQueue {
public:
    ~MainQueue();
    void open();
    // Drops every queued task without running it; later posts fail.
    void close();
    // Queues fn for the main loop; false when the queue is closed.
    bool post(std::function<void()> fn);

private:
    static int drain(void* self);
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool open_ = false;
    unsigned source_ = 0;
};

// Runs fn through post and waits until it ran, or was dropped; true when it ran.
bool run_and_wait(MainQueue& queue, std::function<void()> fn);

}  // namespace deskview::detail

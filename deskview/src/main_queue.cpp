/*
 * Gathers tasks under a mutex and runs them in batches from a single GLib idle source. A non-zero
 * source_ means a drain is scheduled that has not yet taken its batch. run_and_wait adds a
 * blocking wait that also ends when the task is dropped.
 */
#include "main_queue.hpp"

#include <glib.h>

#include <condition_variable>
#include <memory>

namespace deskview::detail {

MainQueue::~MainQueue() { close(); }

void MainQueue::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
}

void MainQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped.swap(tasks_);
        // Without this a pending drain could run with a destroyed queue.
        if (source_) g_source_remove(source_);
        source_ = 0;
    }
    // Destroyed outside the lock: a task's captures may post or signal waiters.
    dropped.clear();
}

bool MainQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    tasks_.push_back(std::move(fn));
    if (!source_) source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
    return true;
}

int MainQueue::drain(void* self) {
    auto* queue = static_cast<MainQueue*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue->mutex_);
        // Swapping first lets tasks post without deadlock; such posts schedule a new drain. Tasks
        // already in the batch run even if one of them calls close().
        batch.swap(queue->tasks_);
        queue->source_ = 0;
    }
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
}

namespace {

struct Completion {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool ran = false;
};

// Signals the waiter when the last copy of the posted task goes, run or not.
struct CompletionGuard {
    std::shared_ptr<Completion> state;
    ~CompletionGuard() {
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->changed.notify_all();
    }
};

}  // namespace

// Not for the main thread while the queue is open: it would block the loop that must run fn.
bool run_and_wait(MainQueue& queue, std::function<void()> fn) {
    auto state = std::make_shared<Completion>();
    {
        // The scope drops this frame's guard before waiting; kept alive, it would hold finished at
        // false for ever.
        auto guard = std::make_shared<CompletionGuard>();
        guard->state = state;
        bool posted = queue.post([guard, fn = std::move(fn)] {
            fn();
            std::lock_guard lock(guard->state->mutex);
            guard->state->ran = true;
        });
        if (!posted) return false;
    }
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->finished; });
    return state->ran;
}

}  // namespace deskview::detail

// A fixed-size pool of threads on GLib's thread pool. Jobs must not throw (the App wraps them).
#pragma once
#include <functional>

typedef struct _GThreadPool GThreadPool;

namespace deskview::detail {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    // Finishes the queued jobs, then joins the threads.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void push(std::move_only_function<void()> job);

private:
    GThreadPool* pool_ = nullptr;
};

// The worker pool's size: one thread per core. The blocking pool's: four per core.
unsigned worker_threads();
unsigned blocking_threads();

}  // namespace deskview::detail

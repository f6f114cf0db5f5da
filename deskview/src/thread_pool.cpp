#include "thread_pool.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace deskview::detail {

namespace {

void run_job(gpointer data, gpointer) {
    auto* job = static_cast<std::move_only_function<void()>*>(data);
    (*job)();
    delete job;
}

}  // namespace

ThreadPool::ThreadPool(unsigned threads) {
    GError* error = nullptr;
    pool_ = g_thread_pool_new(run_job, nullptr, static_cast<gint>(std::max(1u, threads)), FALSE, &error);
    if (!pool_) {
        std::fprintf(stderr, "deskview: cannot start a thread pool: %s\n", error ? error->message : "unknown error");
        std::abort();
    }
}

ThreadPool::~ThreadPool() { g_thread_pool_free(pool_, FALSE, TRUE); }

void ThreadPool::push(std::move_only_function<void()> job) {
    g_thread_pool_push(pool_, new std::move_only_function<void()>(std::move(job)), nullptr);
}

unsigned worker_threads() { return std::max(1u, g_get_num_processors()); }
unsigned blocking_threads() { return 4 * worker_threads(); }

}  // namespace deskview::detail

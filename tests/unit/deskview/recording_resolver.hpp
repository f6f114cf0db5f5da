// A resolver that keeps the reply text, for tests of what a call answers.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "deskview/app.hpp"
#include "resolver.hpp"

namespace deskview::testing {

class RecordingResolver final : public Resolver {
public:
    void deliver(std::string reply) override {
        {
            std::lock_guard lock(mutex_);
            replies_.push_back(std::move(reply));
        }
        arrived_.notify_all();
    }
    // Waits (30 s at most) until a reply came, for calls answered from another thread.
    void wait_for_reply() {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return !replies_.empty(); });
    }
    std::vector<std::string> replies() {
        std::lock_guard lock(mutex_);
        return replies_;
    }
    // The one reply as JSON, or null when there is none.
    Json reply() {
        auto all = replies();
        return all.size() == 1 ? Json::parse(all[0]) : Json();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> replies_;
};

inline Invoke make_call(App* app, std::string command, std::variant<Json, Bytes> payload,
                        std::shared_ptr<RecordingResolver> resolver, std::string window = "main") {
    return Invoke(Window(app, std::move(window)), std::move(command), std::move(payload), std::move(resolver));
}

}  // namespace deskview::testing

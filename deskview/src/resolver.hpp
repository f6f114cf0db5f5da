// The answering end of one IPC call. The first answer wins; later ones are dropped. deliver() gets
// the reply text the page API expects: {"ok":true,"value":V} or {"ok":false,"error":"text"}.
#pragma once
#include <atomic>
#include <string>

namespace deskview {

class Resolver {
public:
    virtual ~Resolver() = default;

    // True for the first caller only: that caller must then deliver().
    bool claim() { return !claimed_.exchange(true); }
    bool claimed() const { return claimed_.load(); }

    // Carries the reply to the page; called once, from any thread.
    virtual void deliver(std::string reply) = 0;

private:
    std::atomic<bool> claimed_{false};
};

}  // namespace deskview

// Which document a window shows at the top. The web process extension gives each main-frame
// document a token when its window object is made and announces it before the document can call;
// every call of a main-frame document carries its token. The document announced last is the
// window's top document: a call with any other token comes from one already replaced (or kept for
// Back), whichever web process ran it and however late its message arrives. What counts is the
// order in which the app receives the messages, not which process sent them.
//
// A commit ends the shown document too: the web process that commits a document reports the commit
// before it makes the document's window object, on the same page, so the commit arrives before the
// new document's announcement. Between the two (or for good, when the new document never gets a
// window object) no document is the top one.
#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace deskview::detail {

class TopDocument {
public:
    // A new document's announcement; every document shown before it is replaced.
    void shown(std::string token) { token_ = std::move(token); }
    // A new document committed; it is shown once it is announced.
    void committed() { token_.clear(); }
    // Whether a call carrying token comes from the document announced last. No token is none's.
    bool is(std::string_view token) const { return !token.empty() && token == token_; }

private:
    std::string token_;
};

}  // namespace deskview::detail

// The permission check: which command key may be called from which execution context (a local
// page, or a remote address matching a URL pattern) and which window or webview label.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/url.hpp"

namespace deskview {

// A label glob: compared with the whole label, case-sensitively; "*" matches any run of characters.
class GlobPattern {
public:
    static std::expected<GlobPattern, std::string> compile(std::string_view source);
    bool matches(std::string_view label) const;
    const std::string& source() const { return source_; }

private:
    std::string source_;
};

// A URL pattern of the form "https://host[:port]" where the host may hold "*" wildcards; path, query
// and fragment are free. A pattern without a port matches only the scheme's default port.
class UrlPattern {
public:
    static std::expected<UrlPattern, std::string> compile(std::string_view source);
    bool matches(const url::Url& address) const;
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::string scheme_;
    std::string host_glob_;
    std::optional<std::uint16_t> port_;
};

struct ExecutionContext {
    bool local = true;                 // local: the framework's own local pages
    std::optional<UrlPattern> remote;  // set when not local
};

struct AllowedCommand {
    ExecutionContext context;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    std::optional<std::uint64_t> scope_id;
};

// Who is calling: what the web process reported with the call about the document that made it.
struct Caller {
    bool local = false;         // the document is one of the framework's local pages
    std::string url;            // the document's address
    std::string window_label;
    std::string webview_label;
    bool top_document = false;  // the document is the window's top document (no frame in it)
};

struct Acl {
    std::map<std::string, std::vector<AllowedCommand>, std::less<>> allowed;
    std::map<std::string, std::vector<AllowedCommand>, std::less<>> denied;

    // Nothing when the call may go on; otherwise the refusal text "Command {key} not allowed by ACL".
    // A call from a document that is not the window's top document is never allowed.
    std::optional<std::string> check(std::string_view key, const Caller& caller) const;
};

}  // namespace deskview

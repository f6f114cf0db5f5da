#include "deskview/acl.hpp"

#include <charconv>

namespace deskview {
namespace {

// "*" matches any run of characters, none included; everything else stands for itself.
bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool host_pattern_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '*';
}

}  // namespace

std::expected<GlobPattern, std::string> GlobPattern::compile(std::string_view source) {
    GlobPattern pattern;
    pattern.source_ = source;
    return pattern;
}

bool GlobPattern::matches(std::string_view label) const { return glob_match(source_, label); }

std::expected<UrlPattern, std::string> UrlPattern::compile(std::string_view source) {
    auto refuse = [&](std::string_view why) {
        return std::unexpected("URL pattern \"" + std::string(source) + "\": " + std::string(why));
    };
    constexpr std::string_view prefix = "https://";
    if (!source.starts_with(prefix)) return refuse("the scheme must be https");
    std::string_view rest = source.substr(prefix.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);  // a path of "/" leaves the path free
    if (rest.find_first_of("/?#@") != std::string_view::npos)
        return refuse("only a host and an optional port may follow the scheme");

    UrlPattern pattern;
    pattern.source_ = source;
    pattern.scheme_ = "https";
    auto colon = rest.find(':');
    std::string_view host = rest.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view digits = rest.substr(colon + 1);
        unsigned value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 65535)
            return refuse("the port must be a number up to 65535");
        if (value != 443) pattern.port_ = static_cast<std::uint16_t>(value);
    }
    if (host.empty()) return refuse("the host is empty");
    for (char c : host) {
        char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (!host_pattern_char(lower))
            return refuse("the host may hold only ASCII letters, digits, \"-\", \".\" and \"*\"");
        pattern.host_glob_ += lower;
    }
    return pattern;
}

bool UrlPattern::matches(const url::Url& address) const {
    return address.scheme == scheme_ && address.host && address.port == port_ && glob_match(host_glob_, *address.host);
}

namespace {

bool entry_matches(const AllowedCommand& entry, const Caller& caller, const std::optional<url::Url>& address) {
    if (entry.context.local) {
        if (!caller.local) return false;
    } else if (caller.local || !address || !entry.context.remote || !entry.context.remote->matches(*address)) {
        return false;
    }
    for (const auto& pattern : entry.webviews)
        if (pattern.matches(caller.webview_label)) return true;
    for (const auto& pattern : entry.windows)
        if (pattern.matches(caller.window_label)) return true;
    return false;
}

bool any_matches(const std::vector<AllowedCommand>& entries, const Caller& caller,
                 const std::optional<url::Url>& address) {
    for (const auto& entry : entries)
        if (entry_matches(entry, caller, address)) return true;
    return false;
}

}  // namespace

std::optional<std::string> Acl::check(std::string_view key, const Caller& caller) const {
    const std::optional<url::Url> address = caller.local ? std::nullopt : url::parse(caller.url);
    auto refusal = [&] { return "Command " + std::string(key) + " not allowed by ACL"; };
    if (!caller.top_document) return refusal();

    if (auto denied_entries = denied.find(key);
        denied_entries != denied.end() && any_matches(denied_entries->second, caller, address))
        return refusal();
    auto allowed_entries = allowed.find(key);
    if (allowed_entries == allowed.end() || !any_matches(allowed_entries->second, caller, address)) return refusal();
    return std::nullopt;
}

}  // namespace deskview

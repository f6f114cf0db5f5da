// GUri splits the address into its parts; the normalisation a browser applies on top (host to
// ASCII through UTS #46, IPv4/IPv6 forms, default ports, special-scheme paths) is done here.
#include "deskview/url.hpp"

#include <arpa/inet.h>
#include <glib.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace deskview::url {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 6> special_schemes{{
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

const std::pair<std::string_view, int>* special(std::string_view scheme) {
    for (const auto& entry : special_schemes)
        if (entry.first == scheme) return &entry;
    return nullptr;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
    return out;
}

// Leading and trailing C0 controls and spaces go, tabs and newlines anywhere go, as a browser does;
// for a special scheme "\" counts as "/" and any run of slashes after the scheme starts the authority.
std::optional<std::string> pre_clean(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string input;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') input += c;

    auto colon = input.find(':');
    if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(input[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = input[i];
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    std::string scheme = ascii_lower(std::string_view(input).substr(0, colon));
    if (!special(scheme)) return input;

    auto end = input.find_first_of("?#", colon);
    if (end == std::string::npos) end = input.size();
    std::replace(input.begin() + colon, input.begin() + end, '\\', '/');
    if (scheme == "file") return input;
    auto rest = input.find_first_not_of('/', colon + 1);
    if (rest == std::string::npos) rest = input.size();
    return scheme + "://" + input.substr(rest);
}

const UIDNA* uts46() {
    struct Close {
        void operator()(UIDNA* idna) const { uidna_close(idna); }
    };
    static const std::unique_ptr<UIDNA, Close> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* made = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                      &status);
        return std::unique_ptr<UIDNA, Close>(U_SUCCESS(status) ? made : nullptr);
    }();
    return idna.get();
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    const UIDNA* idna = uts46();
    if (!idna) return std::nullopt;
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        // Hyphen placement and DNS lengths are not checked for web addresses.
        constexpr uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
        if (info.errors & ~ignored) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

bool forbidden_domain_char(unsigned char c) {
    return c <= 0x20 || c == 0x7f || std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) !=
                                          std::string_view::npos;
}

// A host whose last label is a number is an IPv4 address in one of the forms browsers accept
// (decimal, octal, hex, fewer than four parts), and nothing else.
bool ends_in_number(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    auto last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
    if (last.empty()) return false;
    if (std::ranges::all_of(last, [](char c) { return g_ascii_isdigit(c); })) return true;
    return (last.starts_with("0x") || last.starts_with("0X")) &&
           std::ranges::all_of(last.substr(2), [](char c) { return g_ascii_isxdigit(c); });
}

std::optional<std::string> parse_ipv4(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    std::string text(host);
    in_addr address{};
    if (text.find_first_of(" \t\n\r\f\v") != std::string::npos || inet_aton(text.c_str(), &address) == 0)
        return std::nullopt;
    char out[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, out, sizeof out);
    return std::string(out);
}

std::optional<std::string> parse_ipv6(const std::string& literal) {
    in6_addr address{};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1) return std::nullopt;
    char out[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &address, out, sizeof out);
    return "[" + std::string(out) + "]";
}

std::optional<std::string> special_host(const char* raw) {
    std::string text(raw);
    if (text.find(':') != std::string::npos) return parse_ipv6(text);  // GUri hands IPv6 without brackets
    std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(raw, nullptr), &g_free);
    if (!decoded) return std::nullopt;
    auto ascii = domain_to_ascii(decoded.get());
    if (!ascii || ascii->empty() || std::ranges::any_of(*ascii, [](unsigned char c) { return forbidden_domain_char(c); }))
        return std::nullopt;
    if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

bool is_dot(std::string_view segment) { return segment == "." || ascii_lower(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
    auto lower = ascii_lower(segment);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// "." and ".." segments of a hierarchical path, with a trailing "/" where the last one stood.
std::string resolve_dots(std::string_view path) {
    std::vector<std::string_view> kept;
    std::string_view rest = path.substr(1);
    while (true) {
        auto slash = rest.find('/');
        auto segment = rest.substr(0, slash);
        bool last = slash == std::string_view::npos;
        if (is_double_dot(segment)) {
            if (!kept.empty()) kept.pop_back();
            if (last) kept.emplace_back();
        } else if (is_dot(segment)) {
            if (last) kept.emplace_back();
        } else {
            kept.push_back(segment);
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out;
    for (auto segment : kept) {
        out += '/';
        out += segment;
    }
    return out;
}

// Escapes what a browser's parser escapes in a component: C0 controls, DEL and the bytes of every
// non-ASCII character, and the component's own printable characters in `also`. Escapes already written
// stay as they are.
std::string percent_encode(std::string_view text, std::string_view also) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || also.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// The path, query and fragment as the (cleaned) input writes them, escaped as a browser escapes them.
// GUri normalises these components when it parses (it decodes escapes of unreserved characters and
// changes the case of hex digits), which a browser's parser never does, so they are taken from the
// text itself. `authority_end` is where the scheme and authority end, i.e. where the path begins.
struct RawTail {
    std::size_t authority_end = 0;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

RawTail raw_tail(std::string_view input, bool special_scheme) {
    std::size_t start = input.find(':') + 1;
    const bool hierarchical = special_scheme || input.substr(start).starts_with('/');
    if (input.substr(start).starts_with("//")) {
        start = input.find_first_of("/?#", start + 2);
        if (start == std::string_view::npos) start = input.size();
    }
    std::string_view rest = input.substr(start);
    RawTail tail;
    tail.authority_end = start;
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        tail.fragment = percent_encode(rest.substr(hash + 1), " \"<>`");
        rest = rest.substr(0, hash);
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        tail.query = percent_encode(rest.substr(question + 1), special_scheme ? " \"#<>'" : " \"#<>");
        rest = rest.substr(0, question);
    }
    tail.path = percent_encode(rest, hierarchical ? " \"#<>?`{}" : "");
    return tail;
}

}  // namespace

std::optional<Url> parse(std::string_view text) {
    auto input = pre_clean(text);
    if (!input) return std::nullopt;
    Url url;
    url.scheme = ascii_lower(std::string_view(*input).substr(0, input->find(':')));
    const auto* kind = special(url.scheme);
    RawTail tail = raw_tail(*input, kind != nullptr);
    // GUri is given the scheme and authority alone: the rest is taken from the text, and GUri would
    // refuse what a browser keeps there (a "%" that starts no escape, as in "?q=100%"). It reads the
    // text only up to a NUL, which would cut the host short, so a NUL there makes no address.
    std::string head = input->substr(0, tail.authority_end);
    if (head.find('\0') != std::string::npos) return std::nullopt;

    // The user name and password end at the last "@" of the authority; the first ":" parts them. They
    // are escaped here as a browser escapes them, and GUri sees the host and port alone.
    std::string username, password;
    if (const std::size_t slashes = head.find("://"); slashes != std::string::npos && slashes == head.find(':')) {
        const std::size_t authority = slashes + 3;
        if (const std::size_t at = head.rfind('@'); at != std::string::npos && at >= authority) {
            const std::string_view userinfo = std::string_view(head).substr(authority, at - authority);
            constexpr std::string_view userinfo_set = " \"<>`{}:;=@[\\]^|";
            const std::size_t colon = userinfo.find(':');
            username = percent_encode(userinfo.substr(0, colon), userinfo_set);
            if (colon != std::string_view::npos) password = percent_encode(userinfo.substr(colon + 1), userinfo_set);
            head.erase(authority, at + 1 - authority);
        }
    }

    constexpr auto flags =
        static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS);
    GUri* raw = g_uri_parse(head.c_str(), flags, nullptr);
    if (!raw) return std::nullopt;
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(raw, &g_uri_unref);

    url.username = std::move(username);
    url.password = std::move(password);

    if (const char* host = g_uri_get_host(uri.get())) {
        if (!kind) {
            url.host = std::string(host).find(':') != std::string::npos ? parse_ipv6(host) : std::string(host);
            if (!url.host) return std::nullopt;
        } else if (url.scheme == "file" && (*host == '\0' || ascii_lower(host) == "localhost")) {
            url.host = "";
        } else {
            url.host = special_host(host);
            if (!url.host) return std::nullopt;
        }
    } else if (kind) {
        if (url.scheme != "file") return std::nullopt;
        url.host = "";
    }

    int port = g_uri_get_port(uri.get());
    if (port >= 0 && !(kind && kind->second == port)) url.port = static_cast<std::uint16_t>(port);

    url.path = std::move(tail.path);
    if (kind && url.path.empty()) url.path = "/";
    if (url.path.starts_with('/')) url.path = resolve_dots(url.path);
    url.query = std::move(tail.query);
    url.fragment = std::move(tail.fragment);
    return url;
}

std::string Url::serialize() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    } else if (path.starts_with("//")) {
        out += "/.";  // keeps a path that begins with "//" from reading as an authority
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::string Url::origin() const {
    const auto* kind = special(scheme);
    if (!kind || scheme == "file" || !host) return "null";
    std::string out = scheme + "://" + *host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

}  // namespace deskview::url

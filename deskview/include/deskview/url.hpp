// Absolute URLs, parsed and normalised as a browser's URL parser does: scheme and domain host
// lowercased, internationalised hosts in their ASCII form (UTS #46), the scheme's default port
// dropped, an empty path of a special scheme written "/", "." and ".." segments resolved.
// Everything in the program that parses an address, compares hosts or writes one back goes through here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace deskview::url {

struct Url {
    std::string scheme;                   // lowercase, without ":"
    std::string username;
    std::string password;
    std::optional<std::string> host;      // lowercase ASCII for a domain, "[...]" for IPv6; absent for e.g. "data:"
    std::optional<std::uint16_t> port;    // absent when none was given or it is the scheme's default
    std::string path;                     // normalised; "/" for an empty path of a special scheme
    std::optional<std::string> query;     // without the "?"
    std::optional<std::string> fragment;  // without the "#"

    std::string serialize() const;  // the normalised address ("href")
    std::string origin() const;     // "scheme://host[:port]", or "null" for an opaque origin
};

// Parses an absolute URL; nothing for a relative or malformed text.
std::optional<Url> parse(std::string_view text);

}  // namespace deskview::url

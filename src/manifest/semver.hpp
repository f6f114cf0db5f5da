// Semantic versions (Semantic Versioning 2.0.0): MAJOR.MINOR.PATCH[-PRE-RELEASE][+BUILD].
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // without the "-"; empty when absent
    std::string build;        // build metadata without the "+"; empty when absent

    bool operator==(const SemVer&) const = default;
};

// The error names the text and what is wrong with it.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

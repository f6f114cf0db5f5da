#include "manifest/semver.hpp"

#include <charconv>

namespace {

bool is_digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_identifier_chars(std::string_view s) {
    return s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
           std::string_view::npos;
}

// A dot-separated list of non-empty identifiers; numeric ones of a pre-release carry no leading zero.
std::expected<void, std::string> check_identifiers(std::string_view list, bool numeric_without_leading_zero,
                                                   std::string_view what) {
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = list.find('.', start);
        const std::string_view part = list.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) return std::unexpected("empty identifier in " + std::string(what));
        if (!is_identifier_chars(part)) return std::unexpected("invalid character in " + std::string(what));
        if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part[0] == '0')
            return std::unexpected("leading zero in a numeric identifier of the " + std::string(what));
        if (dot == std::string_view::npos) return {};
        start = dot + 1;
    }
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
    if (!is_digits(part)) return std::unexpected(std::string(what) + " version is not a decimal number");
    if (part.size() > 1 && part[0] == '0') return std::unexpected("leading zero in " + std::string(what) + " version");
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc{} || end != part.data() + part.size())
        return std::unexpected(std::string(what) + " version is too large");
    return value;
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
    const auto fail = [text](const std::string& why) {
        return std::unexpected("invalid semantic version \"" + std::string(text) + "\": " + why);
    };
    SemVer v;
    std::string_view rest = text;
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        const std::string_view build = rest.substr(plus + 1);
        if (auto ok = check_identifiers(build, false, "build metadata"); !ok) return fail(ok.error());
        v.build = build;
        rest = rest.substr(0, plus);
    }
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        const std::string_view pre = rest.substr(dash + 1);
        if (auto ok = check_identifiers(pre, true, "pre-release"); !ok) return fail(ok.error());
        v.pre_release = pre;
        rest = rest.substr(0, dash);
    }
    std::uint64_t* const fields[] = {&v.major, &v.minor, &v.patch};
    const std::string_view names[] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos))
            return fail("expected three numbers separated by \".\"");
        auto number = parse_number(rest.substr(0, dot), names[i]);
        if (!number) return fail(number.error());
        *fields[i] = *number;
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return v;
}

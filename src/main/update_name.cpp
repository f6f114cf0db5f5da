#include "main/update_name.hpp"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t max_name_bytes = 128;
constexpr std::array<std::string_view, 4> kinds{".exe", ".msi", ".appimage", ".deb"};

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::expected<std::string, std::string> installer_name(std::string_view filename) {
    const auto last_sep = filename.find_last_of("/\\");
    if (last_sep != std::string_view::npos) filename.remove_prefix(last_sep + 1);

    std::string name;
    std::copy_if(filename.begin(), filename.end(), std::back_inserter(name), name_char);
    const auto first = name.find_first_not_of('.');
    if (first == std::string::npos) {
        name.clear();
    } else {
        name.erase(name.find_last_not_of('.') + 1);
        name.erase(0, first);
    }

    if (name.empty() || name.size() > max_name_bytes) return std::unexpected(std::string("bad installer name"));
    const std::string lower = ascii_lower(name);
    const bool known = std::ranges::any_of(kinds, [&](std::string_view kind) { return lower.ends_with(kind); });
    if (!known) return std::unexpected(std::string("unsupported installer kind"));
    return name;
}

InstallerStart installer_start(std::string_view file_name) {
    const std::string lower = ascii_lower(file_name);
    if (lower.ends_with(".exe") || lower.ends_with(".msi")) return InstallerStart::windows;
    if (lower.ends_with(".appimage")) return InstallerStart::itself;
    return InstallerStart::xdg_open;
}

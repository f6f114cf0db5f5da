// The path group's logic on POSIX paths, as plain functions: nothing here touches the file system.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deskview::detail::path_logic {

// The last component, trailing "/" ignored; without `ext` when the name ends with it.
std::expected<std::string, std::string> basename(std::string_view path, std::optional<std::string_view> ext);
// Everything before the last component ("" for a bare name); an error for "/" or "".
std::expected<std::string, std::string> dirname(std::string_view path);
// The text after the last "." of the last component, without the dot; an error when there is none
// (a name that begins with its only dot, ".profile", has none).
std::expected<std::string, std::string> extname(std::string_view path);
bool is_absolute(std::string_view path);
// Lexical: "." and empty segments dropped, ".." removes the segment before it (never above "/"),
// a trailing "/" kept; "" gives ".".
std::string normalize(std::string_view path);
// The non-empty parts joined with "/", then normalised; nothing gives ".".
std::string join(const std::vector<std::string>& parts);
// From the right, parts are prepended until the path is absolute, `cwd` last; normalised, no
// trailing "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);

// The folders a base directory is resolved from.
struct Folders {
    std::string home;
    std::string data;     // XDG data folder
    std::string config;   // XDG config folder
    std::string cache;    // XDG cache folder
    std::optional<std::string> runtime;  // XDG_RUNTIME_DIR, when set
    std::optional<std::string> bin;      // XDG_BIN_HOME, when set
    std::string temp;
    std::string executable_dir;          // the folder of the running program
    std::string identifier;              // the app's identifier
    // The user's folders for music, documents, downloads, pictures, public share, videos, desktop
    // and templates, where the user has set them (xdg-user-dirs).
    std::optional<std::string> music, documents, downloads, pictures, public_share, videos, desktop, templates;
};

// The folder of base directory `kind` (the numbering of the path group's README table).
std::expected<std::string, std::string> base_directory(std::uint64_t kind, const Folders& folders);

}  // namespace deskview::detail::path_logic

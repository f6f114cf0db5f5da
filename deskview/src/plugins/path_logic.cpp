/*
 * Takes paths apart and puts them together purely as text: the disk is not read and symbolic links
 * are not followed. Most functions cut the path with segments and build their result from the
 * pieces; join and resolve first make one path and leave the clean-up to normalize. The pieces are
 * views into the caller's text, copied into a string before a result leaves the file.
 * base_directory stands apart and picks from folders the caller supplies.
 */
#include "path_logic.hpp"

#include <array>

namespace deskview::detail::path_logic {
namespace {

// "/a//./b/" gives a and b, while ".." is kept. The leading slash is lost, so callers that need it
// ask is_absolute.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty() && part != ".") out.push_back(part);
        // Without this stop npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

// The last component after "." segments and trailing slashes are set aside; nothing for a path
// that ends in ".." or names only the root.
std::optional<std::string_view> file_name(std::string_view path) {
    auto parts = segments(path);
    if (parts.empty() || parts.back() == "..") return std::nullopt;
    return parts.back();
}

// The segments joined with "/", after a leading "/" for an absolute path.
std::string write_path(bool absolute, const std::vector<std::string_view>& parts) {
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

}  // namespace

std::expected<std::string, std::string> basename(std::string_view path, std::optional<std::string_view> ext) {
    auto name = file_name(path);
    if (!name) return std::unexpected("path: " + std::string(path) + " has no file name");
    // The name must be longer than ext, so ".txt" without ".txt" stays whole instead of becoming
    // empty.
    if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext))
        name->remove_suffix(ext->size());
    return std::string(*name);
}

// "/a/b/" gives "/a", and "/a" gives "/".
std::expected<std::string, std::string> dirname(std::string_view path) {
    auto parts = segments(path);
    bool absolute = is_absolute(path);
    if (parts.empty()) return std::unexpected("path: " + std::string(path) + " has no parent folder");
    parts.pop_back();
    return write_path(absolute, parts);
}

std::expected<std::string, std::string> extname(std::string_view path) {
    auto name = file_name(path);
    auto dot = name ? name->rfind('.') : std::string_view::npos;
    // A dot in front marks a hidden file, not an extension: ".bashrc" is refused, "a.tar.gz" gives
    // "gz". A missing file name ends here as well.
    if (dot == std::string_view::npos || dot == 0)
        return std::unexpected("path: " + std::string(path) + " has no extension");
    return std::string(name->substr(dot + 1));
}

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    bool absolute = is_absolute(path);
    bool trailing = path.ends_with('/');
    std::vector<std::string_view> kept;
    for (auto part : segments(path)) {
        // ".." cancels the segment before it. With none left it is dropped at the root, so "/../a"
        // is "/a", but kept in a relative path: "a/../../b" becomes "../b".
        if (part != "..") {
            kept.push_back(part);
        } else if (!kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else if (!absolute) {
            kept.push_back(part);
        }
    }
    std::string out = write_path(absolute, kept);
    // Everything cancelled out: "a/.." is "." and "a/../" is "./".
    if (out.empty()) return trailing ? "./" : ".";
    if (trailing && out != "/") out += '/';
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        // Skipped so that an empty first part does not make the result absolute.
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string path;
    // Goes from the last part back to the nearest absolute one: "/a", "/b", "c" give "/b/c". cwd
    // is used only when no part is absolute.
    for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(path); ++it) {
        if (it->empty()) continue;
        path = path.empty() ? *it : *it + "/" + path;
    }
    if (!is_absolute(path)) path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
    std::string out = normalize(path);
    // The root keeps its slash.
    if (out.size() > 1 && out.ends_with('/')) out.pop_back();
    return out;
}

std::expected<std::string, std::string> base_directory(std::uint64_t kind, const Folders& f) {
    using Folder = std::optional<std::string>;
    auto app = [&](const std::string& base) -> Folder { return base + "/" + f.identifier; };
    // One row per kind, numbered from 1 in this order.
    const std::array<std::pair<const char*, Folder>, 23> table{{
        {"audio", f.music},
        {"cache", f.cache},
        {"config", f.config},
        {"data", f.data},
        {"local data", f.data},
        {"document", f.documents},
        {"download", f.downloads},
        {"picture", f.pictures},
        {"public", f.public_share},
        {"video", f.videos},
        {"resource", f.executable_dir},
        {"temp", f.temp},
        {"app config", app(f.config)},
        {"app data", app(f.data)},
        {"app local data", app(f.data)},
        {"app cache", app(f.cache)},
        {"app log", Folder(f.data + "/" + f.identifier + "/logs")},
        {"desktop", f.desktop},
        {"executable", f.bin ? f.bin : Folder(f.home + "/.local/bin")},
        {"font", f.data + "/fonts"},
        {"home", f.home},
        {"runtime", f.runtime},
        {"template", f.templates},
    }};
    // Refusing 0 first keeps kind - 1 from wrapping; 13 reads row 12, the app config folder.
    if (kind < 1 || kind > table.size()) return std::unexpected("path: unknown base directory " + std::to_string(kind));
    const auto& [name, folder] = table[kind - 1];
    // A known kind can still lack a folder, which gets an error of its own.
    if (!folder) return std::unexpected(std::string("path: the ") + name + " folder is not set");
    return *folder;
}

}  // namespace deskview::detail::path_logic

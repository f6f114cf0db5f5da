#include "shared_signin/shared_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "shared_dir_fd.hpp"
#include "text.hpp"

namespace shared_signin {
namespace {

std::string_view env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

std::string errno_text(int error) { return std::generic_category().message(error); }

}  // namespace

std::filesystem::path signin_dir() {
    if (const auto own = env_text("TORVI_SIGNIN_DIR"); !own.empty()) return std::filesystem::path(own);
    std::filesystem::path base;
    if (const auto runtime = env_text("XDG_RUNTIME_DIR"); !runtime.empty())
        base = runtime;
    else if (const auto tmp = env_text("TMPDIR"); !tmp.empty())
        base = tmp;
    else
        base = "/tmp";
    std::string_view home = env_text("HOME");
    if (!is_utf8(home)) home = {};
    std::uint32_t h = 0x84222325u;
    for (unsigned char b : home) h = (h ^ b) * 0x1B3u;
    char name[32];
    std::snprintf(name, sizeof name, "torvi-signin-%08x", static_cast<unsigned>(h));
    return base / name;
}

std::int64_t now_ms() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

namespace {

// The directory is the one the user named, not the default location.
bool is_chosen_dir(const std::filesystem::path& dir) {
    const auto own = env_text("TORVI_SIGNIN_DIR");
    return !own.empty() && dir.native() == own;
}

}  // namespace

std::expected<UniqueFd, std::string> open_shared_dir(const std::filesystem::path& dir, bool create) {
    const bool chosen = is_chosen_dir(dir);
    // A trailing slash would make the kernel follow a final symbolic link despite O_NOFOLLOW.
    std::string text = dir.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty()) return std::unexpected("empty shared directory path");
    const std::filesystem::path path(text);
    if (create) {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return std::unexpected(ec.message());
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text(errno));
    }
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (chosen ? 0 : O_NOFOLLOW)));
    if (!fd) {
        const int error = errno;
        struct stat st {};
        if (!chosen && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return std::unexpected("the shared directory is a symbolic link");
        return std::unexpected(errno_text(error));
    }
    if (chosen) return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno_text(errno));
    if (st.st_uid != ::geteuid()) return std::unexpected("the shared directory belongs to another user");
    return fd;
}

}  // namespace shared_signin

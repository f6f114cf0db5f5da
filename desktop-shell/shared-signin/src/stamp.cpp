#include "shared_signin/stamp.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "shared_dir_fd.hpp"
#include "shared_signin/shared_dir.hpp"
#include "text.hpp"

namespace shared_signin {
namespace {

constexpr char stamp_name[] = "signed-out-at";

std::int64_t parse_stamp(std::string_view text) {
    if (!is_utf8(text)) return 0;
    text = trim_unicode_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    // Parsed with its sign so that the smallest value stays in range.
    std::string digits = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

// Writers write at most 21 bytes; a longer file holds no stamp.
constexpr std::size_t max_stamp_bytes = 64;

// The stamp in the already opened shared directory. Only a regular file is read, and without blocking:
// a FIFO or a device planted at the name must not stall a reader (or a sign-out holding the lock).
std::int64_t read_stamp_at(int dir_fd) {
    UniqueFd fd(::openat(dir_fd, stamp_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    char buffer[max_stamp_bytes + 1];
    std::size_t size = 0;
    while (size < sizeof buffer) {
        const ssize_t n = ::read(fd.get(), buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (size > max_stamp_bytes) return 0;
    return parse_stamp(std::string_view(buffer, size));
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
    auto dir_fd = open_shared_dir(dir, /*create=*/false);
    return dir_fd ? read_stamp_at(dir_fd->get()) : 0;
}

void write_signed_out_at(const std::filesystem::path& dir) {
    auto dir_fd = open_shared_dir(dir, /*create=*/true);
    if (!dir_fd) return;
    const auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(read_stamp_at(dir_fd->get())) + 1u);
    const std::int64_t now = now_ms();
    const std::string text = std::to_string(now > next ? now : next) + "\n";
    // The new stamp is written to a file of its own and renamed over the old one, so a reader never sees
    // an empty or partial number and a failed write keeps the old stamp. The name carries the process id,
    // so no other writer uses it; a file left under it by an earlier process is removed first.
    const std::string temp_name = std::string(stamp_name) + "." + std::to_string(::getpid()) + ".tmp";
    const int at = dir_fd->get();
    if (::unlinkat(at, temp_name.c_str(), 0) != 0 && errno != ENOENT) return;
    UniqueFd fd(::openat(at, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return;
    const bool written = write_all(fd.get(), text);
    fd.reset();
    if (!written || ::renameat(at, temp_name.c_str(), at, stamp_name) != 0) ::unlinkat(at, temp_name.c_str(), 0);
}

}  // namespace shared_signin

#include "main/update_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string os_text(int error) { return std::system_category().message(error); }

std::unexpected<std::string> os_error(int error) { return std::unexpected(os_text(error)); }

// Closes the descriptor when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::filesystem::path update_folder_path() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path base = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    return base / "torvi-update";
}

std::expected<void, std::string> prepare_update_folder(const std::filesystem::path& folder) {
    if (folder.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) return std::unexpected(ec.message());
    }
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    if (errno != EEXIST) return os_error(errno);

    // It was there before us: accept it only when it is a real folder of ours.
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) return os_error(errno);
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return os_error(EACCES);
    if (!S_ISDIR(st.st_mode)) return os_error(EEXIST);
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return os_error(errno);
    return {};
}

std::expected<void, std::string> create_installer_file(const std::filesystem::path& file) {
    // Whatever stands at the name goes first, and the file is made anew: one that was there before
    // (planted while the folder was open to others, and perhaps still held open by its owner) is
    // never written into or started. What cannot be removed makes the exclusive creation fail.
    ::unlink(file.c_str());
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return os_error(errno);
    return {};
}

std::expected<void, std::string> append_to_installer(const std::filesystem::path& file,
                                                     std::span<const std::uint8_t> bytes) {
    Fd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return os_error(errno);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

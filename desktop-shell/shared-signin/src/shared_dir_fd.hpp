// Opening the shared directory safely: it may sit in the world-writable temporary directory under a
// predictable name, so a directory that is a symbolic link or that belongs to another user is refused.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "unique_fd.hpp"

namespace shared_signin {

// The directory, opened without following a symbolic link. With create, missing parents are made and
// the directory itself with mode 0700. The error is the reason as text.
std::expected<UniqueFd, std::string> open_shared_dir(const std::filesystem::path& dir, bool create);

}  // namespace shared_signin

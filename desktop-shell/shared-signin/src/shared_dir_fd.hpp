// Opening the shared directory safely: the default one may sit in the world-writable temporary directory
// under a predictable name, so there a directory that is a symbolic link or that belongs to another user
// is refused. A directory the user named in TORVI_SIGNIN_DIR is used as given: links are followed and the
// owner is not asked.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "unique_fd.hpp"

namespace shared_signin {

// The directory, opened without following a symbolic link unless it is the one TORVI_SIGNIN_DIR names.
// With create, missing parents are made and the directory itself with mode 0700. The error is the reason
// as text.
std::expected<UniqueFd, std::string> open_shared_dir(const std::filesystem::path& dir, bool create);

}  // namespace shared_signin

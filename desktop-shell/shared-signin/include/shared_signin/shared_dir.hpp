// Where the shared sign-in files live, and the clock they are stamped with.
#pragma once
#include <cstdint>
#include <filesystem>

namespace shared_signin {

// TORVI_SIGNIN_DIR when set and not empty; else XDG_RUNTIME_DIR (or the temporary directory) joined with
// "torvi-signin-" and the 32-bit FNV-1a hash of HOME as 8 lowercase hex digits. Never fails, creates nothing.
std::filesystem::path signin_dir();

// The system clock in whole Unix milliseconds; 0 before 1970.
std::int64_t now_ms();

}  // namespace shared_signin

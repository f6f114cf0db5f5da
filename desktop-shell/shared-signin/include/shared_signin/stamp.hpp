// The signed-out stamp: "signed-out-at" in the shared directory, a strictly increasing count of Unix
// milliseconds that tells every app that a sign-out happened.
#pragma once
#include <cstdint>
#include <filesystem>

namespace shared_signin {

// The stamp, 0 when the file is missing, unreadable, not a regular file, longer than 64 bytes or does not
// hold one signed 64-bit decimal.
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// Writes the larger of now_ms() and the old stamp plus one (wrapping). Only while the device lock is held;
// every failure is ignored.
void write_signed_out_at(const std::filesystem::path& dir);

}  // namespace shared_signin

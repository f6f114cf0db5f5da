// The update folder and the installer file in it. The folder lies in the shared temporary
// directory under a fixed name, so it is kept private: created with mode 0700, refused when it is a
// symbolic link or another user's, and the installer is never opened through a symbolic link.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

// $TMPDIR (when set and not empty, else /tmp) joined with "torvi-update".
std::filesystem::path update_folder_path();

// Creates the folder and its missing parents; an existing folder of ours is fine (and made private
// again). Errors are the operating system's texts.
std::expected<void, std::string> prepare_update_folder(const std::filesystem::path& folder);

// Removes what stands at the name, creates the file anew (exclusively, never through a link) and
// closes it.
std::expected<void, std::string> create_installer_file(const std::filesystem::path& file);

// Appends all of `bytes` to the existing file. A failed write may leave part of them on disk.
std::expected<void, std::string> append_to_installer(const std::filesystem::path& file,
                                                     std::span<const std::uint8_t> bytes);

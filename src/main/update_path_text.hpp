// Paths as text for the page: UTF-8, every part that is not valid UTF-8 replaced by U+FFFD.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Each maximal ill-formed subsequence becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

std::string path_text(const std::filesystem::path& path);

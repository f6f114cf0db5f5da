// The language the installer left for the shell: "fa", "en", "ar", or the empty text.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registry keys to ask, in order: one formed with the publisher when it is set, then one with
// the second segment of the identifier when the identifier holds a ".".
std::vector<std::string> boot_language_keys(const std::optional<std::string>& publisher,
                                            std::string_view product_name, std::string_view identifier);

// The number in the registry tool's output: its last whitespace-separated token as an unsigned
// 32-bit decimal with an optional "+"; nothing when there is no such token.
std::optional<std::uint32_t> installer_language_value(std::string_view output);

// The language of a language identifier, by its low 10 bits; empty for an unknown one.
std::string_view language_of_identifier(std::uint32_t identifier);

// Asks the registry tool for the value "Installer Language" under one key: its standard output, or
// nothing when the tool could not be run or read.
using RegistryQuery = std::function<std::optional<std::string>(const std::string& key)>;

// Tries the keys in order; the first output holding a number decides, whatever its language.
std::string read_boot_language(const std::vector<std::string>& keys, const RegistryQuery& query);

// Runs `reg query KEY /v "Installer Language"` with separate arguments, no standard input, both
// output streams captured, and waits for it.
std::optional<std::string> query_registry_tool(const std::string& key);

// Child processes of the speech commands, started with separate arguments (never a shell).
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

// "spd-say" when "which spd-say" ends with code 0; nothing otherwise. Waits for "which".
std::optional<std::string> tts_backend();

// Runs "spd-say -C" with the standard streams inherited and waits; every failure is ignored.
void speech_cancel();

// Starts the program (searched on PATH) with output and errors to the null device and returns
// at once; the child is never waited for and never left as a zombie. The error is the system's text.
std::expected<void, std::string> speech_start(const std::vector<std::string>& argv);

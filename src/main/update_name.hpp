// The installer's file name as the page announces it, and how an installer of each kind is started.
#pragma once
#include <expected>
#include <string>
#include <string_view>

// The bare, filtered file name of `filename`: the part after its last slash or backslash, with only
// ASCII letters, digits, "-", "." and "_" kept and leading and trailing dots removed. Rejects with
// "bad installer name" (empty, or over 128 bytes) or "unsupported installer kind".
std::expected<std::string, std::string> installer_name(std::string_view filename);

enum class InstallerStart {
    windows,    // ".exe", ".msi": Windows installers, refused here
    itself,     // ".appimage": the file is the program
    xdg_open,   // anything else: the desktop's opener
};

// By the ending of the file's name, in ASCII lowercase.
InstallerStart installer_start(std::string_view file_name);

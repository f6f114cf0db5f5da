// Handing the finished installer over: starting it the way its kind asks for, and ending the
// program shortly after so that the installer can replace it.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace deskview {
class App;
}

// Starts the installer without a shell and without waiting for it (a detached reaper collects it);
// its standard output and error go to the null device, standard input stays, every other descriptor
// is closed. The error is the operating system's text, or "Windows installers cannot run on this
// system" for ".exe" and ".msi", which are refused without starting anything.
std::expected<void, std::string> start_installer(const std::filesystem::path& file);

// Body of the installer-exit thread: after 0.9 s, asks the event loop to end with exit code 0.
void exit_after_installer(deskview::App& app);

// The two command-line modes that read or clear the shared sign-in without a window.
#pragma once
#include <optional>

// Looks through every argument, the program path included, for "--torvi-signin-state" and
// "--torvi-signout" (whole arguments, byte for byte; the state flag wins). Gives nothing when neither is
// there, so start-up goes on; else runs the mode, writes its line and gives the process's exit code.
std::optional<int> run_signin_cli(int argc, char** argv);

// The state mode: "shared sign-in: signed in" or "... signed out" on the standard output; always 0.
int signin_state_mode();

// Which command-line sign-in mode the arguments ask for.
#pragma once

enum class SigninCliMode { none, state, sign_out };

// Every argument, the program path included, compared byte for byte with "--torvi-signin-state" and
// "--torvi-signout"; the state flag wins.
SigninCliMode signin_cli_mode(int argc, char** argv);

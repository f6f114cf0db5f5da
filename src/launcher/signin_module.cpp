// The command-line sign-in modes, loaded by the program file when a sign-in flag is given.
#include "signin/cli_modes.hpp"

extern "C" __attribute__((visibility("default"))) int torvi_signin_module_main(int argc, char** argv) {
    return run_signin_cli(argc, argv).value_or(0);
}

// The command-line state mode, loaded by the program file for "--torvi-signin-state". It reads the
// credential store only, so this module links nothing of the HTTP client, whose libraries would take
// most of the mode's time to load.
#include "signin/cli_modes.hpp"

extern "C" __attribute__((visibility("default"))) int torvi_signin_state_module_main(int, char**) {
    return signin_state_mode();
}

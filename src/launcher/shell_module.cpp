// The window side of the program, loaded by the program file once no command-line mode ran.
#include "main/shell_main.hpp"

extern "C" __attribute__((visibility("default"))) int torvi_shell_module_main(int argc, char** argv) {
    return shell_main(argc, argv);
}

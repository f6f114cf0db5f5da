// Stands in for the program's entry in tests of the command-line modes: runs them exactly as start-up
// does, and says so when start-up would go on.
#include <cstdio>

#include "signin/cli_modes.hpp"

int main(int argc, char** argv) {
    if (const auto code = run_signin_cli(argc, argv)) return *code;
    std::puts("start-up goes on");
    return 3;
}

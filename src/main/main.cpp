// The program's entry.
#include "main/shell_main.hpp"

int main(int argc, char** argv) {
    return shell_main(argc, argv);
}

// Prints the page-script text as the shell builds it, for the Node tests.
#include <iostream>

#include "main/page_scripts.hpp"

int main() {
    std::cout << page_script_text();
    return 0;
}

// The program's start-up.
#pragma once

// The whole start-up; gives the process's exit code.
int shell_main(int argc, char** argv);

// Runs a crypto accelerator core from the command lines of SarnicScript.h on
// standard input, answering on standard output line by line. A malformed line is named on
// standard error and ends the run with status 2.

#include "SarnicScript.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    std::ios::sync_with_stdio(false);
    // Each answer is flushed: a checker may wait for it before it writes on.
    sarnic_script::Script script([](std::string const& answer) { std::cout << answer << '\n' << std::flush; });
    std::string line;
    for (unsigned long number = 1; std::getline(std::cin, line); ++number) {
        if (!script.run(line)) {
            std::cout.flush();
            std::fprintf(stderr, "line %lu: not a command\n", number);
            return 2;
        }
    }
    std::cout.flush();
    return 0;
}

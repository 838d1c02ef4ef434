/*
 * Passes the arguments, program name first, to run_command and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "import/command.h"

int main(int argc, char** argv) {
    return importer::run_command(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}

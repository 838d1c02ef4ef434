#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "import/command.h"

int main(int argc, char** argv) {
    // Past the file size limit a write fails with EFBIG, which is said and
    // cleaned up after, instead of the signal ending the process midway
    // with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return importer::run_command(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}

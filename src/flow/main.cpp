// pctune: plays PC-speaker tunes from music files.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "flow/program.h"
#include "machine/host/host_machine.h"
#include "machine/host/host_streams.h"

int main() {
    host::open_closed_standard_descriptors();
    std::string problem;
    std::unique_ptr<host::HostMachine> pc = host::HostMachine::start(problem);
    if (!pc) {
        std::fprintf(stderr, "pctune: %s\n", problem.c_str());
        return 1;
    }
    int status = 0;
    try {
        flow::Program program(pc->machine());
        status = program.run();
    } catch (const std::exception& error) {
        // Not a failure of the program's own: give the terminal back first,
        // then say what happened.
        pc.reset();
        std::fprintf(stderr, "pctune: internal error: %s\n", error.what());
        return 70;
    }
    pc.reset();
    return status;
}

#pragma once

namespace services {

// Ends the run at once, from wherever it is raised: the exit step, a break
// at a prompt, the end of redirected input. Not a failure; nothing routes it.
struct ProgramEnd {
    int exit_status = 0;
};

}  // namespace services

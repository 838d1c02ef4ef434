#pragma once

#include <thread>

namespace host {

// Lets a thread that could not be ended in time (stuck inside a sound
// library, say) run on by itself. Whatever it uses must stay alive: it is
// never freed. From then on the process ends without running the static
// destructors and the libraries' own ends, which that thread could still
// be using: however it ends (main returning, std::exit), standard I/O is
// flushed and the process goes at once, with the same status.
void leave_behind(std::thread& thread);

}  // namespace host

#pragma once

#include <string>

namespace host {

// Descriptors a whole run may hold at once beyond the three standard ones:
// about a dozen of its own (the signal pipe, the start directory, the
// terminal, held standard error, a music file and the directories on its
// path) and as many again for the sound library, whose plugins (pulse,
// pipewire) open sockets, pipes and shared memory of their own. Any
// descriptor that cannot be had later would be taken for another fault:
// a terminal type not known, no speaker, a file not found.
inline constexpr int descriptors_needed = 32;

// Whether that many descriptors can be opened, raising the soft limit
// towards the hard one where it is lower; else false, with the reason in
// problem. Opens nothing that it keeps.
bool make_descriptor_room(std::string& problem);

}  // namespace host

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/dos_result.h"
#include "machine/drive/padded_name.h"
#include "machine/drive/pending_events.h"

namespace machine {

// One entry of a host directory as the drive shows it.
struct HostEntry {
    std::string host_name;  // as the host spells it: the only name that reaches the host
    std::string name;       // the 8.3 name shown for it, in code page 866
    PaddedName padded;      // that name as DOS compares it
    bool is_directory = false;
};

// The entries of a host directory in search order: ascending by name field,
// then extension. Regular files and directories are entries; a symbolic
// link counts as the regular file it leads to, since the user put it there,
// but a link to a directory is not followed, so that no name leads out of
// the drive's directory tree. Dot-files, devices, pipes and sockets are left
// out. Fails only when the directory itself cannot be read.
std::optional<DosError> read_host_directory(int directory_fd, std::vector<HostEntry>& entries, PendingEvents& events);

// The entry of that name, if there is one.
const HostEntry* find_entry(const std::vector<HostEntry>& entries, const PaddedName& name);

}  // namespace machine

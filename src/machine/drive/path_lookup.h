#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_result.h"
#include "machine/drive/pending_events.h"
#include "machine/unique_fd.h"

namespace machine {

// Where a DOS path leads: the directory its last component is in.
struct ResolvedPath {
    UniqueFd directory;
    UniqueFd parent;   // that directory's parent; none at the root
    std::string last;  // the last component, as given

    bool at_root() const { return !parent.valid(); }
};

// Follows the directories of a DOS path ("C:\SONGS\A.TXT", either
// separator, the drive letter optional) from the drive's root. Each
// directory is found by its 8.3 name among the entries listed in the one
// before; "." and ".." are resolved here, ".." at the root being no
// directory; and only the host names of listed entries are ever opened.
// So no spelling reaches a host path outside the root. The path ends at its
// first zero byte, as DOS strings do. A directory that is not there is
// "path not found", as is another drive and a network name.
std::optional<DosError> resolve_path(int root_fd, std::string_view dos_path, ResolvedPath& resolved,
                                     PendingEvents& events);

}  // namespace machine

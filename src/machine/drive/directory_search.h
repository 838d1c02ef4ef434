#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_result.h"
#include "machine/drive/dos_date_time.h"
#include "machine/drive/pending_events.h"

namespace machine {

// One entry a search found, as the search record shows it.
struct FoundEntry {
    std::string name;  // 8.3, code page 866
    std::uint8_t attribute = 0;
    DosDateTime stamp;
    std::uint32_t size = 0;
};

// The entries that a search for the pattern (a path whose last component
// may hold wildcards) finds, in the order DOS returns them: in a
// subdirectory "." and ".." first, then ascending 8.3 names. Ordinary files
// are always found, directories only when the attribute mask has 10h;
// hidden files are never found, since dot-files are not entries at all, and
// the drive has no volume label. Finding nothing is "file not found".
std::optional<DosError> search_directory(int root_fd, std::string_view pattern, std::uint8_t attribute_mask,
                                         std::vector<FoundEntry>& found, PendingEvents& events);

}  // namespace machine

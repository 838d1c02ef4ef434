#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace importer {

// The file a ringtone goes to with --all: its name's letters and digits,
// lower case, at most eight of them, so that pctune shows it as it is; a
// number keeps apart ringtones whose names come out the same.
std::vector<std::filesystem::path> ringtone_file_names(const std::filesystem::path& directory,
                                                       const std::vector<std::string>& titles);

}  // namespace importer

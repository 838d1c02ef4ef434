#pragma once

#include <filesystem>
#include <string_view>

namespace importer {

// Writes the bytes to a temporary file beside the target and renames it
// into place once complete, so that a failure leaves no file and no half
// of one. Raises std::runtime_error with the reason.
void write_whole_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace importer

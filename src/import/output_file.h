#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace importer {

// Writes the bytes to a temporary file beside the target and renames it
// into place once complete, so that a failure leaves no file and no half
// of one. Raises std::runtime_error with the reason.
void write_whole_file(const std::filesystem::path& target, std::string_view bytes);

// Why a write failed, as the reason of a message: the system's words, but
// "the file size limit was reached" where the process's limit (ulimit -f)
// stopped it, which the system's "File too large" does not make plain.
std::string write_error_text(int error);

}  // namespace importer

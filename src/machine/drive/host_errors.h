#pragma once

#include <cstdint>

#include "machine/dos_result.h"

namespace machine {

// The DOS error for a host errno. A missing name gives not_found: "file not
// found" for the name itself, "path not found" for a directory on the way.
// An I/O error is a critical error, as a failing disk was on a PC.
DosError dos_error_from_errno(int error, std::uint16_t not_found);

// What function 59h reports after the error: the code itself, or for a
// critical error its extended code (13h onward, as DOS numbers them).
std::uint16_t extended_error_code(const DosError& error);

}  // namespace machine

#include "machine/drive/host_errors.h"

#include <cerrno>

namespace machine {

namespace {
// Everything the drive does is reading, so a host I/O error is a read fault.
constexpr std::uint8_t critical_read_fault = 0x0B;
constexpr std::uint16_t first_critical_extended_code = 0x13;
}  // namespace

DosError dos_error_from_errno(int error, std::uint16_t not_found) {
    switch (error) {
        case ENOENT:
            return {not_found, std::nullopt};
        // A file where a directory was expected, or a link we do not follow.
        case ENOTDIR:
        case ELOOP:
            return {dos_error::path_not_found, std::nullopt};
        case EMFILE:
        case ENFILE:
            return {dos_error::too_many_open_files, std::nullopt};
        case EIO:
            return {dos_error::fail_on_int24, CriticalError{critical_read_fault, false}};
        // EACCES, EPERM, EISDIR, and whatever else the host may refuse with.
        default:
            return {dos_error::access_denied, std::nullopt};
    }
}

std::uint16_t extended_error_code(const DosError& error) {
    if (error.critical) return static_cast<std::uint16_t>(first_critical_extended_code + error.critical->code);
    return error.code;
}

}  // namespace machine

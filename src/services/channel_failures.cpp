/*
 * Chooses the failure number to raise for a DOS error on a channel, one function for opening and
 * one for later transfers. Both look for a critical error first and leave it to its own mapping;
 * the ordinary cases are sorted out after that.
 */
#include "services/channel_failures.h"

#include "services/critical_error.h"

namespace services {

FailureNumber open_failure(const machine::DosError& error, machine::DosServices& dos) {
    if (error.critical) return critical_error_failure(*error.critical, dos);
    switch (error.code) {
        case machine::dos_error::path_not_found:
            return FailureNumber::PathNotFound;
        case machine::dos_error::too_many_open_files:
            return FailureNumber::TooManyFiles;
        case machine::dos_error::access_denied:
            // The code alone does not tell a sharing conflict from other refusals, so DOS is asked
            // for more.
            if (sharing_or_lock_violation(dos)) return FailureNumber::PermissionDenied;
            return FailureNumber::PathFileAccessError;
        default:
            return FailureNumber::FileNotFound;
    }
}

FailureNumber transfer_failure(const machine::DosError& error, bool is_device, machine::DosServices& dos) {
    if (error.critical) return critical_error_failure(*error.critical, dos);
    // Decided before the sharing question, which is put for disk files only.
    if (is_device) return FailureNumber::DeviceIoError;
    return sharing_or_lock_violation(dos) ? FailureNumber::PermissionDenied : FailureNumber::PathFileAccessError;
}

}  // namespace services

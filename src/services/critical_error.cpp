/*
 * Chooses the failure number for a DOS critical error. A sharing or lock violation found through
 * the extended error comes before everything else; otherwise the critical code decides, for some
 * codes together with the kind of device.
 */
#include "services/critical_error.h"

namespace services {

bool sharing_or_lock_violation(machine::DosServices& dos) {
    if (dos.version().major < 3) return false;
    auto extended = dos.extended_error();
    return extended == machine::dos_error::sharing_violation || extended == machine::dos_error::lock_violation;
}

FailureNumber critical_error_failure(const machine::CriticalError& critical, machine::DosServices& dos) {
    // This must come first, or a locked file would be reported by its critical code, for instance
    // as a device error.
    if (sharing_or_lock_violation(dos)) return FailureNumber::PermissionDenied;
    switch (critical.code) {
        case 0x00:
            return FailureNumber::PermissionDenied;  // write-protected
        case 0x01:
            return FailureNumber::DeviceUnavailable;  // unit does not exist
        case 0x09:
            return FailureNumber::OutOfPaper;
        case 0x0A:
            return FailureNumber::DeviceFault;
        case 0x02:
            // The same not-ready code means a timeout on a character device such as a printer.
            return critical.on_character_device ? FailureNumber::DeviceTimeout : FailureNumber::DiskNotReady;
        case 0x07:
            if (!critical.on_character_device) return FailureNumber::DiskMediaError;
            return FailureNumber::DeviceIoError;
        default:
            return FailureNumber::DeviceIoError;
    }
}

}  // namespace services

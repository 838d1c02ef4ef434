#pragma once

#include "machine/dos_result.h"
#include "machine/dos_services.h"
#include "services/failure.h"

namespace services {

// What a failed DOS access of a reading channel raises. A critical error
// always goes by its own mapping.

// Function 3Dh: a missing directory, too many handles, access denied (a
// directory, or another program's share), anything else a missing file.
FailureNumber open_failure(const machine::DosError& error, machine::DosServices& dos);

// A read, a close or a device query: any device failure is an I/O error;
// a disk file's is a share or lock conflict or else an access error.
FailureNumber transfer_failure(const machine::DosError& error, bool is_device, machine::DosServices& dos);

}  // namespace services

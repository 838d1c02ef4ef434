#pragma once

#include "machine/dos_result.h"
#include "machine/dos_services.h"
#include "services/failure.h"

namespace services {

// The failure for a DOS access that went wrong with a critical error. Such
// errors are never put to the user and never retried.
FailureNumber critical_error_failure(const machine::CriticalError& critical, machine::DosServices& dos);

// Whether the access that just failed met another program's share or lock:
// only DOS 3 and later can say so, through the extended error.
bool sharing_or_lock_violation(machine::DosServices& dos);

}  // namespace services

#pragma once

#include "machine/dos_result.h"
#include "machine/dos_services.h"
#include "services/failure.h"

namespace services {

// The failure for a DOS access that went wrong with a critical error. Such
// errors are never put to the user and never retried.
FailureNumber critical_error_failure(const machine::CriticalError& critical, machine::DosServices& dos);

}  // namespace services

#pragma once

#include <string_view>

#include "machine/dos_services.h"
#include "services/console.h"

namespace flow {

// Lists the entries that match the pattern and the drive's free space.
void list_directory(services::Console& console, machine::DosServices& dos, std::string_view pattern);

}  // namespace flow

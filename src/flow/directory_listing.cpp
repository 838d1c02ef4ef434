#include "flow/directory_listing.h"

namespace flow {

// Lists nothing for now; the listing comes with the directory services.
void list_directory(services::Console&, machine::DosServices&, std::string_view) {}

}  // namespace flow

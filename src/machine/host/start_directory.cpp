#include "machine/host/start_directory.h"

#include <sys/stat.h>

#include <cstring>

namespace host {

std::optional<machine::HeldDirectory> hold_start_directory(std::string& problem) {
    machine::HeldDirectory start = machine::hold_directory(".");
    if (!start.fd.valid()) {
        problem = "cannot open the directory it was started in: " + std::string(std::strerror(start.error));
        return std::nullopt;
    }
    // A removed directory keeps its inode while we are in it, but has no
    // links left: it would list as empty and could never hold a file.
    struct stat info {};
    if (::fstat(start.fd.get(), &info) == 0 && info.st_nlink == 0) {
        problem = "the directory it was started in has been deleted";
        return std::nullopt;
    }
    return start;
}

}  // namespace host

/*
 * Decides whether two names, or a descriptor and a name, reach the same file by comparing what the
 * system reports about each.
 */
#include "tune/same_file.h"

#include <sys/stat.h>

namespace tune {

namespace {

// Inode numbers are unique only within one device, so both must agree.
bool same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    // A failed stat gives false, even when both names are equal.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && same(first, second);
}

bool same_file(int fd, const std::filesystem::path& name) {
    struct stat first {};
    struct stat second {};
    return ::fstat(fd, &first) == 0 && ::stat(name.c_str(), &second) == 0 && same(first, second);
}

}  // namespace tune

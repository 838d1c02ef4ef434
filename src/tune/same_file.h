#pragma once

#include <filesystem>

namespace tune {

// Whether two names reach one file (the same device and inode), through
// whatever path, symbolic link or hard link: a name that reaches no file
// is no file. Writing one over the other would lose it.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The same for an open descriptor and a name.
bool same_file(int fd, const std::filesystem::path& name);

}  // namespace tune

#include "machine/host/descriptor_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// How many descriptors can be opened now, up to descriptors_needed; the
// errno of the open that failed, if one did.
int free_descriptors(int& error) {
    std::array<int, descriptors_needed> opened{};
    int count = 0;
    error = 0;
    while (count < descriptors_needed) {
        // A copy of standard input, which is always open by now.
        int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            break;
        }
        opened[static_cast<std::size_t>(count++)] = fd;
    }
    for (int i = 0; i < count; ++i) ::close(opened[static_cast<std::size_t>(i)]);
    return count;
}

}  // namespace

bool make_descriptor_room(std::string& problem) {
    int error = 0;
    int free = free_descriptors(error);
    if (free == descriptors_needed) return true;
    rlimit limit{};
    bool limited = getrlimit(RLIMIT_NOFILE, &limit) == 0;
    if (error == EMFILE && limited && limit.rlim_cur < limit.rlim_max) {
        // The soft limit is ours to raise, as far as the hard one allows.
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, limit.rlim_cur + descriptors_needed);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            free = free_descriptors(error);
            if (free == descriptors_needed) return true;
            setrlimit(RLIMIT_NOFILE, &limit);
            free = free_descriptors(error);
        }
    }
    if (error != EMFILE) {
        problem = "cannot open a file descriptor: " + std::string(std::strerror(error));
        return false;
    }
    problem = "too few file descriptors: " + std::to_string(free) + " can be opened, it needs " +
              std::to_string(descriptors_needed);
    if (limited && limit.rlim_cur != RLIM_INFINITY)
        problem += " (the limit is " + std::to_string(limit.rlim_cur) + ", see ulimit -n)";
    return false;
}

}  // namespace host

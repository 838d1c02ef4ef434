/*
 * Writes a file under a hidden temporary name beside the target and renames it over the target
 * only when the bytes are written, synced and closed. A failure before the rename thus leaves the
 * target as it was, and the exception names the target, not the temporary.
 */
#include "import/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace importer {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
    throw std::runtime_error(path.string() + ": " + write_error_text(error));
}

}  // namespace

std::string write_error_text(int error) {
    return error == EFBIG ? "the file size limit was reached" : std::strerror(error);
}

void write_whole_file(const std::filesystem::path& target, std::string_view bytes) {
    // The temporary shares the target's directory because rename cannot cross file systems.
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    std::string hidden_name(".");
    hidden_name.append(target.filename().string()).append(".XXXXXX");
    std::string temporary = (directory / hidden_name).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) fail(target, errno);

    // The error comes in as an argument because close and unlink may overwrite errno.
    auto give_up = [&](int error) {
        close(fd);
        unlink(temporary.c_str());
        fail(target, error);
    };
    // A new file's usual permissions, not mkstemp's private ones.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives the file 0644.
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) give_up(errno);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            give_up(errno);
        }
        // A write may take fewer bytes than asked, so the next goes on from there.
        done += static_cast<std::size_t>(written);
    }
    if (fsync(fd) != 0) give_up(errno);
    if (close(fd) != 0) {
        // Not give_up, which would close the descriptor a second time.
        const int error = errno;
        unlink(temporary.c_str());
        fail(target, error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(target, error);
    }
}

}  // namespace importer

/*
 * Turns a host directory into a list sorted by padded 8.3 name, which find_entry then searches by
 * halves. list_names gathers the files and directories, read_host_directory sorts them by host
 * name, has short names assigned and sorts again by those. Pending events are acted on during both
 * the reading and the sorting. An I/O error on a single entry does not stop the reading, but makes
 * the whole listing fail at its end.
 */
#include "machine/drive/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "machine/drive/host_errors.h"
#include "machine/drive/short_names.h"

namespace machine {

namespace {

enum class Kind { left_out, file, directory };

struct Found {
    std::string host_name;
    bool is_directory;
};

// What a name stands for, asking the host only where the directory entry
// does not say; an I/O error is kept in io_error.
Kind kind_of(int directory_fd, const dirent& entry, bool& io_error) {
    switch (entry.d_type) {
        case DT_REG:
            return Kind::file;
        case DT_DIR:
            return Kind::directory;
        // A link's target matters, and some file systems do not report types at all; both need the
        // fstatat calls below.
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return Kind::left_out;
    }
    struct stat info {};
    // Looks at the name itself first, without following it: otherwise a link to a directory would
    // look just like a directory and be let in.
    if (::fstatat(directory_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished since it was read is simply left out; only EIO is remembered, for
        // list_names to report.
        io_error = io_error || errno == EIO;
        return Kind::left_out;
    }
    if (S_ISREG(info.st_mode)) return Kind::file;
    if (S_ISDIR(info.st_mode)) return Kind::directory;
    if (!S_ISLNK(info.st_mode)) return Kind::left_out;
    // Dangling links, loops and links to anything but a file stay out.
    if (::fstatat(directory_fd, entry.d_name, &info, 0) != 0) {
        io_error = io_error || errno == EIO;
        return Kind::left_out;
    }
    return S_ISREG(info.st_mode) ? Kind::file : Kind::left_out;
}

std::optional<DosError> list_names(int directory_fd, std::vector<Found>& found, PendingEvents& events) {
    // A descriptor of its own, so that reading moves no shared offset.
    int fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno, dos_error::path_not_found);
    // From here the stream owns fd, and closedir closes it too. Only when fdopendir fails is fd
    // still ours to close.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(fd), &::closedir);
    if (!directory) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(fd);
        return dos_error_from_errno(error, dos_error::path_not_found);
    }
    bool io_error = false;
    for (;;) {
        events.act();
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round, after act(), because act() and kind_of may leave a value of
        // their own in it.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;  // hidden, "." and ".." among them
        Kind kind = kind_of(fd, *entry, io_error);
        if (kind != Kind::left_out) found.push_back({entry->d_name, kind == Kind::directory});
    }
    // The loop ends right after readdir, so errno is still the one it left.
    if (errno != 0) return dos_error_from_errno(errno, dos_error::path_not_found);
    if (io_error) return dos_error_from_errno(EIO, dos_error::path_not_found);
    return std::nullopt;
}

// Sorts, acting on pending events every so many comparisons: a large
// directory takes tens of milliseconds to sort.
template <typename T, typename Less>
void sort_acting(std::vector<T>& items, Less less, PendingEvents& events) {
    constexpr unsigned comparisons_between_acts = 1024;
    unsigned count = 0;
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        // The count is captured by reference, so it runs on even if std::sort copies the
        // comparison: events are acted on at comparison 1024, 2048 and so on.
        if (++count % comparisons_between_acts == 0) events.act();
        return less(a, b);
    });
}

}  // namespace

std::optional<DosError> read_host_directory(int directory_fd, std::vector<HostEntry>& entries, PendingEvents& events) {
    std::vector<Found> found;
    if (auto error = list_names(directory_fd, found, events)) return error;
    // The host lists names in no particular order; sorted, the same set of names reaches
    // assign_short_names in the same order each time.
    sort_acting(
        found, [](const Found& a, const Found& b) { return a.host_name < b.host_name; }, events);
    std::vector<std::string> host_names;
    host_names.reserve(found.size());
    for (const Found& f : found) host_names.push_back(f.host_name);
    std::vector<std::string> names = assign_short_names(host_names, events);

    // The caller's list is untouched until here, so a failed listing leaves it as it was.
    entries.clear();
    entries.reserve(found.size());
    for (std::size_t at = 0; at < found.size(); ++at) {
        // An entry that got no short name could not be shown or looked up, so it is dropped.
        if (names[at].empty()) continue;
        entries.push_back({std::move(found[at].host_name), names[at], padded_name(names[at]), found[at].is_directory});
    }
    sort_acting(
        entries, [](const HostEntry& a, const HostEntry& b) { return a.padded < b.padded; }, events);
    return std::nullopt;
}

// The entries must be in the order read_host_directory leaves them in. The result points into the
// vector and lasts only as long as its elements stay put.
const HostEntry* find_entry(const std::vector<HostEntry>& entries, const PaddedName& name) {
    auto at = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const HostEntry& entry, const PaddedName& wanted) { return entry.padded < wanted; });
    // lower_bound gives the first entry not below the name: looking for B among A and C lands on
    // C, so equality is still to be checked.
    return at != entries.end() && at->padded == name ? &*at : nullptr;
}

}  // namespace machine

/*
 * Walks a DOS path one directory at a time, keeping an open descriptor for each level entered.
 * resolve_path splits off the components and hands each one but the last to enter, which lists the
 * directory, finds the short name and opens the host name relative to it. The last component is
 * returned as it stands, neither looked up nor checked. The caller gets descriptors of its own, so
 * closing them leaves the root open.
 */
#include "machine/drive/path_lookup.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "machine/dos_names.h"
#include "machine/drive/host_directory.h"
#include "machine/drive/host_errors.h"

namespace machine {

namespace {

DosError path_not_found() { return {dos_error::path_not_found, std::nullopt}; }

// The copy shares its read offset with the original, which is harmless as long as listing goes
// through a descriptor opened anew, as list_names does.
std::optional<DosError> duplicate(int fd, UniqueFd& copy) {
    int duplicated = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (duplicated < 0) return dos_error_from_errno(errno, dos_error::path_not_found);
    copy = UniqueFd(duplicated);
    return std::nullopt;
}

std::optional<DosError> enter(int directory_fd, std::string_view component, UniqueFd& entered, PendingEvents& events) {
    // An empty component comes from a doubled separator inside the path, as in "A//B".
    if (component.empty() || has_wildcards(component)) return path_not_found();
    std::vector<HostEntry> entries;
    if (auto error = read_host_directory(directory_fd, entries, events)) return error;
    const HostEntry* entry = find_entry(entries, padded_name(component));
    if (entry == nullptr || !entry->is_directory) return path_not_found();
    // O_NOFOLLOW: should the directory have been swapped for a link since
    // it was listed, the link is not followed.
    int fd = ::openat(directory_fd, entry->host_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno, dos_error::path_not_found);
    entered = UniqueFd(fd);
    return std::nullopt;
}

}  // namespace

std::optional<DosError> resolve_path(int root_fd, std::string_view dos_path, ResolvedPath& resolved,
                                     PendingEvents& events) {
    // Without a zero byte find gives npos, and substr then takes the whole path.
    std::string_view path = dos_path.substr(0, dos_path.find('\0'));
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C' && path[0] != 'c') return path_not_found();
        path.remove_prefix(2);
    }
    // Checked after the drive letter is gone, so "C:" followed by two separators is refused too.
    if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) return path_not_found();
    // The current directory is the root, so relative and absolute paths agree.
    if (!path.empty() && is_path_separator(path[0])) path.remove_prefix(1);

    std::vector<UniqueFd> entered;  // each directory inside the one before
    for (;;) {
        std::size_t end = 0;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        // What is left has no separator and is the last component: empty for "C:/SONGS/", and
        // possibly "." or "..", which are not resolved here.
        if (end == path.size()) break;
        std::string_view component = path.substr(0, end);
        path.remove_prefix(end + 1);
        if (component == ".") continue;
        if (component == "..") {
            // Going up only drops the innermost descriptor, so there is nothing to drop at the
            // root and the host is never asked for a parent.
            if (entered.empty()) return path_not_found();
            entered.pop_back();
            continue;
        }
        UniqueFd next;
        if (auto error = enter(entered.empty() ? root_fd : entered.back().get(), component, next, events)) {
            return error;
        }
        entered.push_back(std::move(next));
    }

    resolved.last = std::string(path);
    resolved.parent.reset();
    if (entered.empty()) return duplicate(root_fd, resolved.directory);
    // For "C:/A/B/X.TXT" entered holds A and B: B becomes the directory and A its parent. With A
    // alone, the parent is a copy of the root.
    resolved.directory = std::move(entered.back());
    if (entered.size() == 1) return duplicate(root_fd, resolved.parent);
    resolved.parent = std::move(entered[entered.size() - 2]);
    return std::nullopt;
}

}  // namespace machine

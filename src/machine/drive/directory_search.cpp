/*
 * Answers a wildcard search from a host directory: it resolves the path, lists the directory,
 * matches padded names against the pattern and asks the host for the details of those that match.
 * The result list is cleared only once path and listing have succeeded, and a later error can
 * leave it partly filled, so it counts only when no error comes back.
 */
#include "machine/drive/directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "machine/dos_services.h"
#include "machine/drive/host_directory.h"
#include "machine/drive/host_errors.h"
#include "machine/drive/padded_name.h"
#include "machine/drive/path_lookup.h"

namespace machine {

namespace {

FoundEntry found_entry(std::string name, const struct stat& info) {
    FoundEntry entry{std::move(name), file_attribute::directory, dos_date_time(info.st_mtime), 0};
    if (!S_ISDIR(info.st_mode)) {
        // A file nobody may write is read-only; every file is marked as not
        // yet backed up, as new files were.
        entry.attribute = file_attribute::archive;
        // Mode 0444 gives 21h, archive and read-only; mode 0644 gives 20h.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) entry.attribute |= file_attribute::read_only;
        // The size field has 32 bits, so a 5 GiB file shows as 4294967295 bytes.
        auto most = std::numeric_limits<std::uint32_t>::max();
        entry.size = info.st_size > most ? most : static_cast<std::uint32_t>(info.st_size);
    }
    return entry;
}

}  // namespace

std::optional<DosError> search_directory(int root_fd, std::string_view pattern, std::uint8_t attribute_mask,
                                         std::vector<FoundEntry>& found, PendingEvents& events) {
    ResolvedPath where;
    if (auto error = resolve_path(root_fd, pattern, where, events)) return error;
    std::vector<HostEntry> entries;
    if (auto error = read_host_directory(where.directory.get(), entries, events)) return error;

    PaddedName wanted = padded_name(where.last);
    bool with_directories = (attribute_mask & file_attribute::directory) != 0;
    found.clear();
    struct stat info {};
    // The root has no "." and ".." entries.
    if (with_directories && !where.at_root()) {
        for (auto [name, fd] : {std::pair{".", where.directory.get()}, std::pair{"..", where.parent.get()}}) {
            if (!wildcard_match(wanted, padded_name(name))) continue;
            if (::fstat(fd, &info) != 0) return dos_error_from_errno(errno, dos_error::path_not_found);
            found.push_back(found_entry(name, info));
        }
    }
    for (const HostEntry& entry : entries) {
        events.act();
        // Tested before the host is asked, so entries that cannot be found cost no call.
        if ((entry.is_directory && !with_directories) || !wildcard_match(wanted, entry.padded)) continue;
        // Files through their links, directories never.
        int flags = entry.is_directory ? AT_SYMLINK_NOFOLLOW : 0;
        if (::fstatat(where.directory.get(), entry.host_name.c_str(), &info, flags) != 0) {
            // A failing disk ends the whole search; another error drops just this entry.
            if (errno == EIO) return dos_error_from_errno(errno, dos_error::file_not_found);
            continue;  // gone since the listing
        }
        found.push_back(found_entry(entry.name, info));
    }
    if (found.empty()) return DosError{dos_error::file_not_found, std::nullopt};
    return std::nullopt;
}

}  // namespace machine

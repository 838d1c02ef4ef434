/*
 * Answers the interrupt 21h functions from one host directory, read-only, as drive C:. Paths are
 * resolved from the root's descriptor and names matched against a directory listing; what opens
 * becomes an entry in handles_, which the read, close and device calls look up by number. A search
 * is gathered whole by find_first, and find_next takes further entries from that store without
 * searching again. Errors pass through fail(), whose recorded code extended_error() gives back.
 */
#include "machine/drive/drive_c.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "machine/drive/character_devices.h"
#include "machine/drive/directory_search.h"
#include "machine/drive/host_directory.h"
#include "machine/drive/host_errors.h"
#include "machine/drive/padded_name.h"
#include "machine/drive/path_lookup.h"

namespace machine {

namespace {

// Zero-based, as function 19h reports it; it also fills the low bits of the disk file information
// word, making that 42h.
constexpr std::uint8_t drive_number_c = 2;  // 0 = A
constexpr std::uint16_t sector_bytes = 512;
// A disk file: drive C: in bits 0-5, bit 6 "not written to".
constexpr std::uint16_t disk_file_information = 0x40 | drive_number_c;
// The bits above are ignored: mode 40h still opens for reading, while 02h is refused.
constexpr std::uint8_t access_mode_bits = 0x07;  // 0 read, 1 write, 2 both; the rest is sharing

}  // namespace

DriveC::DriveC(HeldDirectory root, Keyboard& keyboard, PendingEvents& events)
    : root_(std::move(root)), events_(events), console_(keyboard) {}

// Records the extended code on the way out, so a method can write return fail(...). Success never
// clears it: last_error_ stays that of the latest failure.
DosError DriveC::fail(DosError error) {
    last_error_ = extended_error_code(error);
    return error;
}

std::uint8_t DriveC::current_drive() { return drive_number_c; }

DosVersion DriveC::version() { return {5, 0}; }

DosResult<DiskFreeSpace> DriveC::disk_free_space(std::uint8_t drive) {
    DiskFreeSpace space;
    // An unknown drive is a successful reply with FFFFh in sectors_per_cluster, so it bypasses
    // fail() and leaves last_error_ alone.
    if (!is_drive_c(drive)) {
        space.sectors_per_cluster = invalid_drive_reply;
        return space;
    }
    struct statvfs info {};
    if (!root_.fd.valid()) return fail(dos_error::invalid_drive);
    if (::fstatvfs(root_.fd.get(), &info) != 0) {
        // Only an I/O error keeps its own translation; every other host failure reads as an
        // invalid drive.
        if (errno == EIO) return fail(dos_error_from_errno(EIO, dos_error::invalid_drive));
        return fail(dos_error::invalid_drive);
    }
    // Whole host blocks as clusters of 512-byte sectors, so that the product
    // is exactly the bytes available to the user; blocks of another size
    // count as clusters of single bytes.
    std::uint64_t block = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    // A 4096-byte block becomes a cluster of 8 sectors. The quotient must stay below FFFFh, both
    // to fit the 16-bit field and because that value means a drive that does not exist.
    if (block % sector_bytes == 0 && block / sector_bytes < invalid_drive_reply) {
        space.sectors_per_cluster = static_cast<std::uint16_t>(block / sector_bytes);
        space.bytes_per_sector = sector_bytes;
        space.available_clusters = info.f_bavail;
        space.total_clusters = info.f_blocks;
    } else {
        // With 1000-byte blocks, 50 free ones become 50000 clusters of one byte.
        space.sectors_per_cluster = 1;
        space.bytes_per_sector = 1;
        space.available_clusters = static_cast<std::uint64_t>(info.f_bavail) * block;
        space.total_clusters = static_cast<std::uint64_t>(info.f_blocks) * block;
    }
    return space;
}

DosResult<std::string> DriveC::current_directory(std::uint8_t drive) {
    if (!is_drive_c(drive)) return fail(dos_error::invalid_drive);
    return std::string();
}

void DriveC::set_transfer_address(SearchRecord* record) { transfer_address_ = record; }

DosStatus DriveC::find_first(std::string_view pattern, std::uint8_t attribute_mask) {
    if (!root_.readable()) return fail(dos_error_from_errno(root_.error, dos_error::path_not_found));
    std::vector<FoundEntry> found;
    // An error returns before start(), so a failed search does not replace what searches_ holds.
    if (auto error = search_directory(root_.fd.get(), pattern, attribute_mask, found, events_)) return fail(*error);
    searches_.start(transfer_area(), std::move(found));
    return DosOk{};
}

DosStatus DriveC::find_next() {
    // The program's own loop over a directory's entries.
    events_.act();
    // The end of the entries is itself an error for DOS, so an ordinary loop to the end leaves its
    // code in last_error_.
    if (!searches_.next(transfer_area())) return fail(dos_error::no_more_files);
    return DosOk{};
}

DosResult<std::uint16_t> DriveC::open_file(std::string_view name, std::uint8_t access_mode) {
    // Nothing is ever written, so only reading is granted.
    if ((access_mode & access_mode_bits) != 0) return fail(dos_error::access_denied);
    if (!root_.readable()) return fail(dos_error_from_errno(root_.error, dos_error::path_not_found));
    ResolvedPath where;
    if (auto error = resolve_path(root_.fd.get(), name, where, events_)) return fail(*error);
    if (has_wildcards(where.last)) return fail(dos_error::file_not_found);

    // Devices are tried before the listing, so NUL or CON wins over a host file of that name. The
    // directory part of the path must still have resolved.
    PaddedName wanted = padded_name(where.last);
    if (auto device = device_named(wanted))
        return add_handle({UniqueFd(), device, machine::device_information(*device)});
    // The directory itself: "C:\SONGS\", "C:\SONGS\.", "C:\SONGS\..".
    if (where.last.empty() || where.last == ".") return fail(dos_error::access_denied);
    // The root has no parent, so there the path does not exist; deeper down it names a directory,
    // which cannot be opened.
    if (where.last == "..") return fail(where.at_root() ? dos_error::path_not_found : dos_error::access_denied);

    std::vector<HostEntry> entries;
    if (auto error = read_host_directory(where.directory.get(), entries, events_)) return fail(*error);
    // The listing supplies the host's own spelling of the name, which openat needs and which may
    // differ from the padded form the caller's name was turned into.
    const HostEntry* entry = find_entry(entries, wanted);
    if (entry == nullptr) return fail(dos_error::file_not_found);
    if (entry->is_directory) return fail(dos_error::access_denied);
    // Through a link to a file, as listed; O_NONBLOCK so that a pipe put in
    // its place since the listing cannot hold the open up.
    UniqueFd file(
        ::openat(where.directory.get(), entry->host_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return fail(dos_error_from_errno(errno, dos_error::file_not_found));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(dos_error_from_errno(errno, dos_error::file_not_found));
    // The type is taken from the open descriptor, not from the listing, because the entry may have
    // been replaced in between. Anything but a regular file is refused.
    if (!S_ISREG(info.st_mode)) return fail(dos_error::access_denied);
    return add_handle({std::move(file), std::nullopt, disk_file_information});
}

DosResult<std::uint16_t> DriveC::add_handle(OpenHandle handle) {
    auto number = handles_.add(std::move(handle));
    // Devices and disk files share one table, so either can meet this error.
    if (!number) return fail(dos_error::too_many_open_files);
    return *number;
}

DosStatus DriveC::close_file(std::uint16_t handle) {
    if (!handles_.remove(handle)) return fail(dos_error::invalid_handle);
    return DosOk{};
}

DosResult<std::uint16_t> DriveC::read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    OpenHandle* open = handles_.find(handle);
    if (open == nullptr) return fail(dos_error::invalid_handle);
    // The count is a 16-bit register.
    buffer = buffer.first(std::min<std::size_t>(buffer.size(), std::numeric_limits<std::uint16_t>::max()));
    if (!open->device) return read_host_file(*open, buffer);
    // NUL is at its end from the first read: success with 0 bytes.
    if (*open->device == Device::nul) return std::uint16_t{0};
    return static_cast<std::uint16_t>(console_.read(buffer));
}

DosResult<std::uint16_t> DriveC::read_host_file(OpenHandle& open, std::span<std::uint8_t> buffer) {
    long got = read_file_bytes(open.file.get(), open.reading, buffer, events_);
    if (got < 0) return fail(dos_error_from_errno(errno, dos_error::access_denied));
    // The cast keeps the whole count because read_file() has already cut the buffer to 65535
    // bytes; a longer buffer passed here directly could wrap it.
    return static_cast<std::uint16_t>(got);
}

DosResult<std::uint16_t> DriveC::device_information(std::uint16_t handle) {
    OpenHandle* open = handles_.find(handle);
    if (open == nullptr) return fail(dos_error::invalid_handle);
    return open->information;
}

DosStatus DriveC::set_device_information(std::uint16_t handle, std::uint16_t information) {
    OpenHandle* open = handles_.find(handle);
    if (open == nullptr) return fail(dos_error::invalid_handle);
    // Only a device's raw mode is the caller's to set, and the high byte
    // must be 0, as DOS requires.
    if (!open->device || (information >> 8) != 0) return fail(dos_error::invalid_function);
    // Bit 5 comes from the caller and all others stay: CON's 80D3h becomes 80F3h when 20h is
    // passed, and 80D3h again when 0 is.
    open->information = static_cast<std::uint16_t>((open->information & ~device_info::raw_mode) |
                                                   (information & device_info::raw_mode));
    return DosOk{};
}

// Reading the code does not reset it, so repeated calls agree until another function fails.
std::uint16_t DriveC::extended_error() { return last_error_; }

}  // namespace machine

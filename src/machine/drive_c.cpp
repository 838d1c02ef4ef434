/*
 * Answers DOS calls for drive C:, backed by a host directory: free space comes from statvfs on the
 * root path, and the current directory is always that root. Searches, opens and handle calls reply
 * with fixed error codes. Errors pass through fail, which keeps the code for extended_error; a
 * later success does not clear it.
 */
#include "machine/drive_c.h"

#include <sys/statvfs.h>

#include <utility>

namespace machine {

namespace {
// Counted from 0, unlike the drive arguments, where 0 means the current drive and 3 is C:.
constexpr std::uint8_t drive_number_c = 2;  // 0 = A
constexpr std::uint16_t bytes_per_sector = 512;
}  // namespace

DriveC::DriveC(std::filesystem::path root) : root_(std::move(root)) {}

DosError DriveC::fail(std::uint16_t code) {
    last_error_ = code;
    return DosError{code, std::nullopt};
}

std::uint8_t DriveC::current_drive() { return drive_number_c; }

DosVersion DriveC::version() { return {5, 0}; }

DosResult<DiskFreeSpace> DriveC::disk_free_space(std::uint8_t drive) {
    DiskFreeSpace space;
    // Another drive gets a reply here, not an error: the marker goes into sectors_per_cluster and
    // last_error_ stays as it was.
    if (!is_drive_c(drive)) {
        space.sectors_per_cluster = invalid_drive_reply;
        return space;
    }
    struct statvfs info {};
    if (::statvfs(root_.c_str(), &info) != 0) return fail(dos_error::invalid_drive);
    // One sector per cluster of 512 bytes keeps every size exact enough.
    std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    space.sectors_per_cluster = 1;
    space.bytes_per_sector = bytes_per_sector;
    // The host counts blocks of unit bytes, so they are rescaled to 512-byte clusters, multiplying
    // first to lose nothing early: 1000 blocks of 4096 bytes become 8000 clusters.
    space.available_clusters = static_cast<std::uint64_t>(info.f_bavail) * unit / bytes_per_sector;
    space.total_clusters = static_cast<std::uint64_t>(info.f_blocks) * unit / bytes_per_sector;
    return space;
}

DosResult<std::string> DriveC::current_directory(std::uint8_t drive) {
    if (!is_drive_c(drive)) return fail(dos_error::invalid_drive);
    return std::string();
}

void DriveC::set_transfer_address(SearchRecord* record) { transfer_address_ = record; }

DosStatus DriveC::find_first(std::string_view, std::uint8_t) { return fail(dos_error::file_not_found); }

DosStatus DriveC::find_next() { return fail(dos_error::no_more_files); }

DosResult<std::uint16_t> DriveC::open_file(std::string_view, std::uint8_t) {
    return fail(dos_error::file_not_found);
}

DosStatus DriveC::close_file(std::uint16_t) { return fail(dos_error::invalid_handle); }

DosResult<std::uint16_t> DriveC::read_file(std::uint16_t, std::span<std::uint8_t>) {
    return fail(dos_error::invalid_handle);
}

DosResult<std::uint16_t> DriveC::device_information(std::uint16_t) { return fail(dos_error::invalid_handle); }

DosStatus DriveC::set_device_information(std::uint16_t, std::uint16_t) { return fail(dos_error::invalid_handle); }

std::uint16_t DriveC::extended_error() { return last_error_; }

}  // namespace machine

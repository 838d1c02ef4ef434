#pragma once

#include <filesystem>

#include "machine/character_devices.h"
#include "machine/dos_services.h"
#include "machine/handle_table.h"
#include "machine/keyboard.h"
#include "machine/search_table.h"
#include "machine/unique_fd.h"

namespace machine {

// Drive C: over a host directory, the only drive; its current directory is
// the root. Drives are numbered as DOS numbers them (see DosServices); for
// any other drive function 36h replies FFFFh and function 47h fails.
//
// - Names are shown and looked up as 8.3 names (short_names.h), ASCII case
//   ignored; dot-files are neither listed nor found.
// - A path leads only through entries listed in the directories on its way,
//   and "." and ".." never reach the host (path_lookup.h): no spelling gets
//   out of the directory. Links to files are followed, being the user's own
//   doing; links to directories are not (host_directory.h).
// - NUL (no data) and CON (the keyboard) are in every directory, under any
//   extension; they shadow files of the same name, as on DOS.
// - Host errors become DOS error codes; an I/O error is a critical error,
//   failed at once (host_errors.h).
// - Nothing is ever written: files are opened read-only, and only for
//   access mode 0.
//
// The root is opened once, at start: the drive stays the directory the
// program was started in even if that is renamed meanwhile.
class DriveC : public DosServices {
public:
    DriveC(std::filesystem::path root, Keyboard& keyboard);

    std::uint8_t current_drive() override;
    DosVersion version() override;
    DosResult<DiskFreeSpace> disk_free_space(std::uint8_t drive) override;
    DosResult<std::string> current_directory(std::uint8_t drive) override;

    void set_transfer_address(SearchRecord* record) override;
    DosStatus find_first(std::string_view pattern, std::uint8_t attribute_mask) override;
    DosStatus find_next() override;

    DosResult<std::uint16_t> open_file(std::string_view name, std::uint8_t access_mode) override;
    DosStatus close_file(std::uint16_t handle) override;
    DosResult<std::uint16_t> read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    DosResult<std::uint16_t> device_information(std::uint16_t handle) override;
    DosStatus set_device_information(std::uint16_t handle, std::uint16_t information) override;
    std::uint16_t extended_error() override;

private:
    DosError fail(DosError error);
    DosError fail(std::uint16_t code) { return fail(DosError{code, std::nullopt}); }
    DosResult<std::uint16_t> add_handle(OpenHandle handle);
    DosResult<std::uint16_t> read_host_file(int fd, std::span<std::uint8_t> buffer);
    SearchRecord& transfer_area() { return transfer_address_ != nullptr ? *transfer_address_ : default_transfer_area_; }
    // Drive 0 is the current drive, 3 is C:.
    static bool is_drive_c(std::uint8_t drive) { return drive == 0 || drive == 3; }

    std::filesystem::path root_;
    UniqueFd root_fd_;
    int root_error_ = 0;  // why the root could not be opened
    ConsoleInput console_;
    HandleTable handles_;
    SearchTable searches_;
    // Where searches write until the program sets its own record, as DOS's
    // default transfer area in the program segment prefix.
    SearchRecord default_transfer_area_;
    SearchRecord* transfer_address_ = nullptr;
    std::uint16_t last_error_ = 0;
};

}  // namespace machine

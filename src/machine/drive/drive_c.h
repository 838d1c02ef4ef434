#pragma once

#include <filesystem>

#include "machine/dos_services.h"
#include "machine/drive/console_input.h"
#include "machine/drive/handle_table.h"
#include "machine/drive/held_directory.h"
#include "machine/drive/pending_events.h"
#include "machine/drive/search_table.h"
#include "machine/keyboard.h"
#include "machine/unique_fd.h"

namespace machine {

// Drive C: over a host directory, the only drive; its current directory is
// the root. Drives are numbered as DOS numbers them (see DosServices); for
// any other drive function 36h replies FFFFh and function 47h fails.
//
// - Names are shown and looked up as 8.3 names (short_names.h), upper case
//   and found in any case, Cyrillic as Latin; dot-files are neither listed
//   nor found.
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
// The root is held open from the start, and everything is reached from it:
// the drive stays the directory the program was started in even if that is
// renamed meanwhile, and its path may be of any length. A root that could
// not be opened fails every search and open with the reason.
//
// Reading and searching act on pending events as they go (every read call,
// every directory entry), so that a file or directory without end in sight
// never keeps them waiting.
class DriveC : public DosServices {
public:
    DriveC(HeldDirectory root, Keyboard& keyboard, PendingEvents& events = no_pending_events);
    DriveC(const std::filesystem::path& root, Keyboard& keyboard) : DriveC(hold_directory(root.c_str()), keyboard) {}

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
    DosResult<std::uint16_t> read_host_file(OpenHandle& open, std::span<std::uint8_t> buffer);
    SearchRecord& transfer_area() { return transfer_address_ != nullptr ? *transfer_address_ : default_transfer_area_; }
    // Drive 0 is the current drive, 3 is C:.
    static bool is_drive_c(std::uint8_t drive) { return drive == 0 || drive == 3; }

    HeldDirectory root_;
    PendingEvents& events_;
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

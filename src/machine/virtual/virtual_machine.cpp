/*
 * Puts together a simulated PC and reads its screen back as UTF-8. Keyboard and ports share one
 * clock, and DOS works in the caller's directory or in a temporary one that goes away with the
 * machine.
 */
#include "machine/virtual/virtual_machine.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "machine/utf8.h"

namespace vm {

namespace {

std::filesystem::path make_temporary_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pctune-vm-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

}  // namespace

// Members initialize in declaration order: owns_directory_ must be declared before
// drive_directory_, and that before dos.
VirtualMachine::VirtualMachine(const VirtualMachineOptions& options)
    : owns_directory_(options.drive_directory.empty()),
      drive_directory_(owns_directory_ ? make_temporary_directory() : options.drive_directory),
      clock(options.start_clocks, options.poll_step_clocks, options.time_limit_clocks),
      screen(options.columns, options.rows),
      keyboard(clock),
      ports(
          clock,
          {.speaker_present = options.speaker_present, .initial_control = options.initial_control, .log_writes = true}),
      dos(drive_directory_, keyboard) {}

VirtualMachine::~VirtualMachine() {
    if (owns_directory_) {
        // With an error code remove_all reports failure without throwing filesystem_error out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(drive_directory_, ignored);
    }
}

std::string VirtualMachine::row_cells(int row) const { return machine::cp866_to_utf8(screen.row_bytes(row)); }

std::string VirtualMachine::row_text(int row) const {
    std::string_view bytes = screen.row_bytes(row);
    // "AB  " gives last = 1 and keeps 2 bytes; an all-blank row gives npos and an empty string.
    auto last = bytes.find_last_not_of(' ');
    return machine::cp866_to_utf8(bytes.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

std::vector<std::string> VirtualMachine::screen_text() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= screen.rows(); ++row) rows.push_back(row_text(row));
    return rows;
}

}  // namespace vm

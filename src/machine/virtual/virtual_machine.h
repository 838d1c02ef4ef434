#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/cell_screen.h"
#include "machine/clocked_ports.h"
#include "machine/drive/drive_c.h"
#include "machine/machine.h"
#include "machine/virtual/virtual_clock.h"
#include "machine/virtual/virtual_keyboard.h"
#include "machine/virtual/virtual_streams.h"

namespace vm {

struct VirtualMachineOptions {
    int columns = 80;
    int rows = 25;
    bool speaker_present = true;
    std::uint8_t initial_control = 0x30;  // port 0x61 before the program touches it
    std::uint64_t start_clocks = 0;
    std::uint64_t poll_step_clocks = 1193;  // about a millisecond per poll
    std::uint64_t time_limit_clocks = 600 * VirtualClock::clocks_per_second;
    std::filesystem::path drive_directory;  // empty: a fresh temporary directory
};

// A whole PC for tests: every part scriptable and observable, time virtual.
class VirtualMachine {
public:
    explicit VirtualMachine(const VirtualMachineOptions& options = {});
    ~VirtualMachine();
    VirtualMachine(const VirtualMachine&) = delete;
    VirtualMachine& operator=(const VirtualMachine&) = delete;

    machine::Machine machine() { return {screen, keyboard, streams, ports, dos}; }

    // A screen row as UTF-8, with or without its trailing blanks.
    std::string row_text(int row) const;
    std::string row_cells(int row) const;
    // Every row as row_text gives it.
    std::vector<std::string> screen_text() const;
    const std::filesystem::path& drive_directory() const { return drive_directory_; }

private:
    // Declared first: the drive is built over the directory.
    bool owns_directory_;
    std::filesystem::path drive_directory_;

public:
    VirtualClock clock;
    machine::CellScreen screen;
    VirtualKeyboard keyboard;
    VirtualStreams streams;
    machine::ClockedPorts ports;  // every write logged
    machine::DriveC dos;
};

}  // namespace vm

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_services.h"
#include "machine/virtual/virtual_machine.h"

namespace testing_support {

// Drive C: over a fresh directory of real files. The drive's directory lies
// inside one of the test's own, so that a test can put files beside it that
// the drive must never reach.
class DriveTest : public ::testing::Test {
protected:
    DriveTest() : outside_(make_outside()), root_(outside_ / "c") {
        std::filesystem::create_directory(root_);
        pc_.emplace(vm::VirtualMachineOptions{.drive_directory = root_});
    }
    ~DriveTest() override {
        pc_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(outside_, ignored);
    }

    machine::DosServices& dos() { return pc_->dos; }
    vm::VirtualMachine& pc() { return *pc_; }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& outside() const { return outside_; }

    // A file under the drive's directory, its directories made on the way.
    void file(const std::filesystem::path& relative, std::string_view content = "") {
        std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void directory(const std::filesystem::path& relative) { std::filesystem::create_directories(root_ / relative); }

    // The names a search finds, in the order found; empty when find first fails.
    std::vector<std::string> found(std::string_view pattern, std::uint8_t mask = machine::file_attribute::directory) {
        std::vector<std::string> names;
        machine::SearchRecord record;
        dos().set_transfer_address(&record);
        for (bool more = dos().find_first(pattern, mask).ok(); more; more = dos().find_next().ok()) {
            names.emplace_back(record.name_text());
        }
        dos().set_transfer_address(nullptr);  // the record goes now
        return names;
    }

    // The search record of the only entry a search finds.
    machine::SearchRecord found_record(std::string_view pattern) {
        machine::SearchRecord record;
        dos().set_transfer_address(&record);
        EXPECT_TRUE(dos().find_first(pattern, machine::file_attribute::directory).ok()) << pattern;
        EXPECT_FALSE(dos().find_next().ok()) << pattern << ": more than one entry";
        dos().set_transfer_address(nullptr);
        return record;
    }

    // The whole content of a file opened by its DOS name; nothing when it
    // cannot be opened.
    std::optional<std::string> contents(std::string_view name) {
        auto handle = dos().open_file(name, 0);
        if (!handle.ok()) return std::nullopt;
        std::string text;
        std::uint8_t buffer[7];  // small, so that reads continue where they stopped
        for (;;) {
            auto got = dos().read_file(handle.value(), buffer);
            EXPECT_TRUE(got.ok());
            if (!got.ok() || got.value() == 0) break;
            text.append(reinterpret_cast<const char*>(buffer), got.value());
        }
        EXPECT_TRUE(dos().close_file(handle.value()).ok());
        return text;
    }

    // The error code of a failed open; 0 when the open succeeded.
    std::uint16_t open_error(std::string_view name, std::uint8_t access_mode = 0) {
        auto handle = dos().open_file(name, access_mode);
        if (handle.ok()) {
            dos().close_file(handle.value());
            return 0;
        }
        return handle.error().code;
    }

private:
    static std::filesystem::path make_outside() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pctune-drive-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
        return pattern;
    }

    std::filesystem::path outside_;
    std::filesystem::path root_;
    std::optional<vm::VirtualMachine> pc_;
};

}  // namespace testing_support

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/dos_services.h"
#include "support/fake_dos.h"

namespace testing_support {

// The fake DOS with a directory to search: its entries in the order given,
// the drive's free space, and failures where a real disk seldom has them.
class ListingDos : public FakeDos {
public:
    struct Entry {
        std::string name;
        std::uint8_t attribute = 0;
    };
    std::vector<Entry> entries;
    std::optional<machine::DosError> first_error;  // function 4Eh
    std::optional<machine::DosError> next_error;   // function 4Fh once the entries are given
    machine::DiskFreeSpace space{.sectors_per_cluster = 1, .available_clusters = 0, .bytes_per_sector = 512};
    std::optional<machine::DosError> later_free_space_error;  // function 36h after its first call

    // What the program asked.
    std::vector<std::string> patterns;
    std::vector<std::uint8_t> masks;
    machine::SearchRecord* transfer_address = nullptr;

    machine::DosResult<machine::DiskFreeSpace> disk_free_space(std::uint8_t number) override {
        auto known = FakeDos::disk_free_space(number);
        if (!known.ok() || known.value().sectors_per_cluster == machine::invalid_drive_reply) return known;
        if (free_space_calls_++ > 0 && later_free_space_error) return *later_free_space_error;
        return space;
    }
    void set_transfer_address(machine::SearchRecord* record) override { transfer_address = record; }
    machine::DosStatus find_first(std::string_view pattern, std::uint8_t mask) override {
        patterns.emplace_back(pattern);
        masks.push_back(mask);
        if (first_error) return *first_error;
        next_entry_ = 0;
        return find_next();
    }
    machine::DosStatus find_next() override {
        if (transfer_address == nullptr) {
            ADD_FAILURE() << "searched without a search record";
            return machine::DosError{machine::dos_error::invalid_function};
        }
        if (next_entry_ == entries.size()) {
            return next_error.value_or(machine::DosError{machine::dos_error::no_more_files});
        }
        const Entry& entry = entries[next_entry_++];
        transfer_address->attribute = entry.attribute;
        transfer_address->name = {};
        entry.name.copy(transfer_address->name.data(), transfer_address->name.size() - 1);
        return machine::DosOk{};
    }

private:
    std::size_t next_entry_ = 0;
    int free_space_calls_ = 0;
};

}  // namespace testing_support

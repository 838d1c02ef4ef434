/*
 * Answers DOS calls from plain public fields that a test fills in beforehand, and logs some of
 * what the caller asked for later checks. Opening a name finds its entry in the file table and
 * gives out a new handle; reads, device queries and closes then go through that handle to the
 * entry. Injected errors sit either on the whole object or on one file, and are returned in place
 * of the normal answer. Searches find nothing.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "machine/dos_services.h"

namespace testing_support {

// A file behind the fake DOS, with the failures a real drive seldom gives.
struct FakeFile {
    std::string content;
    bool device = false;
    std::optional<machine::DosError> read_error;  // every read fails
    std::optional<machine::DosError> close_error;
    std::optional<machine::DosError> device_information_error;
    std::optional<machine::DosError> raw_mode_error;
};

// DOS as a test wants it: drive C: current, with the directory MUSIC as its
// current directory; drive D: at its root; files and failures by name.
class FakeDos : public machine::DosServices {
public:
    std::uint8_t drive = 2;  // 0 = A
    machine::DosVersion dos_version{5, 0};
    // Keys count from 1 while `drive` counts from 0, so the current drive 2 is looked up under key
    // 3. A drive exists only if it has an entry here.
    std::map<std::uint8_t, std::string> directories{{3, "MUSIC"}, {4, ""}};  // 1 = A
    std::optional<machine::DosError> free_space_error;
    std::optional<machine::DosError> directory_error;
    std::map<std::string, FakeFile> files;
    std::optional<machine::DosError> open_error;  // for every name
    std::uint16_t extended = 0;

    // What the program asked.
    std::vector<std::string> opened_names;
    std::vector<std::uint16_t> closed;
    std::vector<std::size_t> read_sizes;
    std::vector<std::uint16_t> raw_mode_words;

    // Handles opened and not yet closed; an empty set after a run shows that nothing leaked.
    std::set<std::uint16_t> open_handles() const {
        std::set<std::uint16_t> handles;
        for (const auto& [handle, open] : open_) handles.insert(handle);
        return handles;
    }

    std::uint8_t current_drive() override { return drive; }
    machine::DosVersion version() override { return dos_version; }
    machine::DosResult<machine::DiskFreeSpace> disk_free_space(std::uint8_t number) override {
        if (free_space_error) return *free_space_error;
        if (number == 0) number = static_cast<std::uint8_t>(drive + 1);  // the current drive
        machine::DiskFreeSpace space;
        // An unknown drive is a successful call with a marker in this field, whereas
        // current_directory() returns an error for it.
        space.sectors_per_cluster = directories.contains(number) ? 1 : machine::invalid_drive_reply;
        return space;
    }
    machine::DosResult<std::string> current_directory(std::uint8_t number) override {
        if (directory_error) return *directory_error;
        if (number == 0) number = static_cast<std::uint8_t>(drive + 1);
        auto found = directories.find(number);
        if (found == directories.end()) return machine::DosError{machine::dos_error::invalid_drive};
        return found->second;
    }

    void set_transfer_address(machine::SearchRecord*) override {}
    machine::DosStatus find_first(std::string_view, std::uint8_t) override {
        return machine::DosError{machine::dos_error::no_more_files};
    }
    machine::DosStatus find_next() override { return machine::DosError{machine::dos_error::no_more_files}; }

    machine::DosResult<std::uint16_t> open_file(std::string_view name, std::uint8_t) override {
        opened_names.emplace_back(name);
        if (open_error) return *open_error;
        // The name must equal the key exactly: no case folding and no path resolution.
        auto found = files.find(std::string(name));
        if (found == files.end()) return machine::DosError{machine::dos_error::file_not_found};
        std::uint16_t handle = next_handle_++;
        // Keeps a pointer into `files`. Adding entries leaves it valid, but a test must not erase
        // an entry while it is open.
        open_[handle] = {&found->second, 0};
        return handle;
    }
    machine::DosStatus close_file(std::uint16_t handle) override {
        closed.push_back(handle);
        auto found = open_.find(handle);
        if (found == open_.end()) return machine::DosError{machine::dos_error::invalid_handle};
        // Copied out before the erase, which ends the life of `found`. The handle is gone even
        // when the close reports an error.
        auto error = found->second.file->close_error;
        open_.erase(found);
        if (error) return *error;
        return machine::DosOk{};
    }
    machine::DosResult<std::uint16_t> read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        read_sizes.push_back(buffer.size());
        // A handle that is not open throws std::out_of_range here, while close_file() answers
        // invalid_handle.
        auto& open = open_.at(handle);
        if (open.file->read_error) return *open.file->read_error;
        // Ten bytes read through a 7-byte buffer come as 7, then 3, then 0, the end of the file.
        std::size_t count = std::min(buffer.size(), open.file->content.size() - open.at);
        std::copy_n(open.file->content.begin() + static_cast<std::ptrdiff_t>(open.at), count, buffer.begin());
        open.at += count;
        return static_cast<std::uint16_t>(count);
    }
    machine::DosResult<std::uint16_t> device_information(std::uint16_t handle) override {
        const FakeFile& file = *open_.at(handle).file;
        if (file.device_information_error) return *file.device_information_error;
        return file.device ? std::uint16_t{0x8084} : std::uint16_t{0x0042};  // high byte as DOS gives it
    }
    machine::DosStatus set_device_information(std::uint16_t handle, std::uint16_t information) override {
        // Logged before the error check, so refused requests are seen too. The word is not stored:
        // device_information() answers as before.
        raw_mode_words.push_back(information);
        const FakeFile& file = *open_.at(handle).file;
        if (file.raw_mode_error) return *file.raw_mode_error;
        return machine::DosOk{};
    }
    std::uint16_t extended_error() override { return extended; }

private:
    struct OpenFile {
        FakeFile* file;
        // Each open has its own read position, even for the same file.
        std::size_t at;
    };
    std::map<std::uint16_t, OpenFile> open_;
    std::uint16_t next_handle_ = 5;
};

}  // namespace testing_support

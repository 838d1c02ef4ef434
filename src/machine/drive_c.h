#pragma once

#include <filesystem>

#include "machine/dos_services.h"

namespace machine {

// Drive C: over a host directory, its current directory the root.
//
// For now it answers what start-up and the prompts ask of a drive (drive,
// version, current directory, free space); searching and opening files come
// with the file services, and until then no name is found.
class DriveC : public DosServices {
public:
    explicit DriveC(std::filesystem::path root);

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

    const std::filesystem::path& root() const { return root_; }

private:
    DosError fail(std::uint16_t code);
    static bool is_drive_c(std::uint8_t drive) { return drive == 0 || drive == 3; }

    std::filesystem::path root_;
    SearchRecord* transfer_address_ = nullptr;
    std::uint16_t last_error_ = 0;
};

}  // namespace machine

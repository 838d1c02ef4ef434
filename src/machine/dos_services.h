#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/dos_result.h"

namespace machine {

struct DosVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// Function 36h. sectors_per_cluster is 0xFFFF when the drive does not exist.
// The cluster counts are wider than DOS's 16 bits so that today's disks fit.
struct DiskFreeSpace {
    std::uint16_t sectors_per_cluster = 0;
    std::uint64_t available_clusters = 0;
    std::uint16_t bytes_per_sector = 0;
    std::uint64_t total_clusters = 0;
};

inline constexpr std::uint16_t invalid_drive_reply = 0xFFFF;

// The disk transfer area of find first / find next. Only the attribute and
// the name are the program's to read; the rest is the services' own.
struct SearchRecord {
    std::array<std::uint8_t, 21> reserved{};
    std::uint8_t attribute = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
    std::array<char, 13> name{};  // zero-terminated 8.3 name

    std::string_view name_text() const {
        std::string_view all(name.data(), name.size());
        return all.substr(0, all.find('\0'));
    }
};

namespace file_attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace file_attribute

namespace device_info {
inline constexpr std::uint16_t character_device = 0x80;  // bit 7
inline constexpr std::uint16_t raw_mode = 0x20;          // bit 5
}  // namespace device_info

// The interrupt 21h functions the program relies on. Drives are numbered
// 0 = A for function 19h and 1 = A for the others, as DOS numbers them.
class DosServices {
public:
    virtual ~DosServices() = default;

    virtual std::uint8_t current_drive() = 0;                                  // 19h
    virtual DosVersion version() = 0;                                          // 30h
    virtual DosResult<DiskFreeSpace> disk_free_space(std::uint8_t drive) = 0;  // 36h
    virtual DosResult<std::string> current_directory(std::uint8_t drive) = 0;  // 47h

    virtual void set_transfer_address(SearchRecord* record) = 0;                              // 1Ah
    virtual DosStatus find_first(std::string_view pattern, std::uint8_t attribute_mask) = 0;  // 4Eh
    virtual DosStatus find_next() = 0;                                                        // 4Fh

    virtual DosResult<std::uint16_t> open_file(std::string_view name, std::uint8_t access_mode) = 0;       // 3Dh
    virtual DosStatus close_file(std::uint16_t handle) = 0;                                                // 3Eh
    virtual DosResult<std::uint16_t> read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;  // 3Fh
    virtual DosResult<std::uint16_t> device_information(std::uint16_t handle) = 0;                         // 44h/0
    virtual DosStatus set_device_information(std::uint16_t handle, std::uint16_t information) = 0;         // 44h/1
    virtual std::uint16_t extended_error() = 0;                                                            // 59h
};

}  // namespace machine

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos_services.h"

namespace services {

inline constexpr std::size_t disk_buffer_size = 512;
inline constexpr std::uint8_t ctrl_z = 0x1A;

// One open reading channel. A disk file is read 512 bytes at a time; a
// character device a byte at a time, so that nothing is asked of it
// before it is needed.
struct InputChannel {
    std::uint8_t channel_number = 0;
    std::string qualified_name;
    std::uint16_t dos_handle = 0;
    bool is_device = false;
    // Cleared for good at the end of the data or a disk file's first Ctrl-Z.
    bool data_may_remain = true;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(disk_buffer_size);
    std::uint16_t filled = 0;    // valid bytes in buffer
    std::uint16_t position = 0;  // the next byte to deliver
};

// The channel's next byte, or none at the end of its data. Nothing from a
// disk file's first Ctrl-Z on is delivered; a device's 1Ah is a byte like
// any other. A failed read raises its failure and leaves the channel open.
std::optional<std::uint8_t> next_byte(InputChannel& channel, machine::DosServices& dos);

// Makes the byte just delivered the next one again.
inline void put_back_byte(InputChannel& channel) { --channel.position; }

}  // namespace services

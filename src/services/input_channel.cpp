/*
 * Delivers a channel's bytes from its buffer, reading from DOS only once the buffer is used up.
 */
#include "services/input_channel.h"

#include <algorithm>

#include "services/channel_failures.h"
#include "services/failure.h"

namespace services {

std::optional<std::uint8_t> next_byte(InputChannel& channel, machine::DosServices& dos) {
    if (!channel.data_may_remain) return std::nullopt;
    if (channel.position == channel.filled) {
        auto read = dos.read_file(channel.dos_handle, channel.buffer);
        // The position and fill count are still unchanged here, so a later call tries the read
        // again.
        if (!read.ok()) raise_failure(transfer_failure(read.error(), channel.is_device, dos));
        if (read.value() == 0) {
            channel.data_may_remain = false;
            return std::nullopt;
        }
        channel.filled = static_cast<std::uint16_t>(std::min<std::size_t>(read.value(), channel.buffer.size()));
        channel.position = 0;
    }
    // After a delivery the position is at least 1, even just after a refill, so put_back_byte can
    // step back once.
    std::uint8_t byte = channel.buffer[channel.position++];
    if (byte == ctrl_z && !channel.is_device) {
        --channel.position;
        channel.data_may_remain = false;
        return std::nullopt;
    }
    return byte;
}

}  // namespace services

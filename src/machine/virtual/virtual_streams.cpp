/*
 * Hands out the input bytes in order, then nothing once read_ reaches the end.
 */
#include "machine/virtual/virtual_streams.h"

namespace vm {

std::optional<std::uint8_t> VirtualStreams::read_input_byte() {
    if (read_ >= input_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(input_[read_++]);
}

}  // namespace vm

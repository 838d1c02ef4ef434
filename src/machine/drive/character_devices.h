#pragma once

#include <cstdint>
#include <optional>

#include "machine/drive/padded_name.h"

namespace machine {

// The drive's character devices. Like DOS, they are found in every
// directory and under any extension: "NUL", "SONGS\NUL.TXT".
enum class Device { nul, con };

std::optional<Device> device_named(const PaddedName& name);

// The device information word before the program changes it: bit 7 for a
// character device, then NUL's bit 2, CON's standard input and output bits.
std::uint16_t device_information(Device device);

}  // namespace machine

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "machine/keyboard.h"
#include "machine/drive/padded_name.h"

namespace machine {

// The drive's character devices. Like DOS, they are found in every
// directory and under any extension: "NUL", "SONGS\NUL.TXT".
enum class Device { nul, con };

std::optional<Device> device_named(const PaddedName& name);

// The device information word before the program changes it: bit 7 for a
// character device, then NUL's bit 2, CON's standard input and output bits.
std::uint16_t device_information(Device device);

// What CON reads: the keyboard, key by key, as DOS reads it in raw mode. An
// extended key (character code 0) gives 0 and then its scan code. The
// cooked mode's line editing is not done here; the program switches CON to
// raw mode before it reads.
class ConsoleInput {
public:
    explicit ConsoleInput(Keyboard& keyboard) : keyboard_(keyboard) {}

    // Fills the whole buffer, waiting for keys as they are needed, and gives
    // the number of bytes read. Without a keyboard CON has ended: 0 bytes,
    // rather than a wait that could never finish.
    std::size_t read(std::span<std::uint8_t> buffer);

private:
    Keyboard& keyboard_;
    std::optional<std::uint8_t> pending_scan_code_;
};

}  // namespace machine

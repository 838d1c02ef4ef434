#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "machine/keyboard.h"

namespace machine {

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

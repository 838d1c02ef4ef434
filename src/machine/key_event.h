#pragma once

#include <cstdint>

namespace machine {

// One key as the PC keyboard BIOS hands it over: the character code and the
// scan code. Extended keys (cursor keys, F1...) carry char_code 0.
struct KeyEvent {
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace machine

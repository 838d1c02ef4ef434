/*
 * Turns key events into bytes; the scan code of an extended key can wait in pending_scan_code_
 * from one read to the next.
 */
#include "machine/drive/console_input.h"

namespace machine {

std::size_t ConsoleInput::read(std::span<std::uint8_t> buffer) {
    if (!keyboard_.attached()) return 0;
    for (std::uint8_t& byte : buffer) {
        // Comes before take_key, so the two bytes of an extended key stay together.
        if (pending_scan_code_) {
            byte = *pending_scan_code_;
            pending_scan_code_.reset();
            continue;
        }
        KeyEvent key = keyboard_.take_key();
        byte = key.char_code;
        if (key.char_code == 0) pending_scan_code_ = key.scan_code;
    }
    return buffer.size();
}

}  // namespace machine

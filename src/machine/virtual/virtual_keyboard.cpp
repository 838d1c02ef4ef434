/*
 * Serves scripted keys front first; waiting for one moves the shared virtual clock instead of
 * blocking.
 */
#include "machine/virtual/virtual_keyboard.h"

namespace vm {

void VirtualKeyboard::type(std::string_view bytes) {
    for (char byte : bytes) press({static_cast<std::uint8_t>(byte), 0});
}

bool VirtualKeyboard::key_waiting() {
    clock_.poll();
    return front_due();
}

machine::KeyEvent VirtualKeyboard::take_key() {
    wait_key();
    machine::KeyEvent key = keys_.front().key;
    keys_.pop_front();
    return key;
}

void VirtualKeyboard::wait_key() {
    if (keys_.empty()) throw NoMoreKeys();
    // A front key due at tick 2 moves the clock to 2 * 65536 = 131072.
    if (!front_due()) clock_.advance_to(keys_.front().due_tick * VirtualClock::clocks_per_tick);
}

}  // namespace vm

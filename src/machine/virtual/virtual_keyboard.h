#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "machine/keyboard.h"
#include "machine/virtual/virtual_clock.h"

namespace vm {

// Thrown when the program waits for a key and the script has none left.
struct NoMoreKeys : std::runtime_error {
    NoMoreKeys() : std::runtime_error("the program waits for a key the script does not have") {}
};

// Keys a test has scripted, each available from a given tick on, taken in
// the order they were scripted.
class VirtualKeyboard : public machine::Keyboard {
public:
    explicit VirtualKeyboard(VirtualClock& clock) : clock_(clock) {}

    void press(machine::KeyEvent key) { keys_.push_back({key, 0}); }
    void press_at_tick(std::uint64_t tick, machine::KeyEvent key) { keys_.push_back({key, tick}); }
    // Each code page 866 byte as a key of that character code.
    void type(std::string_view bytes);
    std::size_t pending() const { return keys_.size(); }

    bool key_waiting() override;
    machine::KeyEvent take_key() override;
    void wait_key() override;

private:
    struct ScriptedKey {
        machine::KeyEvent key;
        std::uint64_t due_tick;
    };

    bool front_due() const { return !keys_.empty() && keys_.front().due_tick <= clock_.ticks(); }

    VirtualClock& clock_;
    std::deque<ScriptedKey> keys_;
};

// Keys by name, with their PC codes.
namespace keys {
inline constexpr machine::KeyEvent enter{13, 0x1C};
inline constexpr machine::KeyEvent escape{27, 0x01};
inline constexpr machine::KeyEvent backspace{8, 0x0E};
inline constexpr machine::KeyEvent tab{9, 0x0F};
inline constexpr machine::KeyEvent ctrl_c{3, 0x2E};
inline constexpr machine::KeyEvent ctrl_t{20, 0x14};
inline constexpr machine::KeyEvent ctrl_break{0, 0};
constexpr machine::KeyEvent extended(std::uint8_t scan_code) { return {0, scan_code}; }
inline constexpr machine::KeyEvent f1 = extended(0x3B);
inline constexpr machine::KeyEvent up = extended(0x48);
inline constexpr machine::KeyEvent down = extended(0x50);
inline constexpr machine::KeyEvent left = extended(0x4B);
inline constexpr machine::KeyEvent right = extended(0x4D);
inline constexpr machine::KeyEvent home = extended(0x47);
inline constexpr machine::KeyEvent end = extended(0x4F);
inline constexpr machine::KeyEvent insert = extended(0x52);
inline constexpr machine::KeyEvent del = extended(0x53);
inline constexpr machine::KeyEvent ctrl_left = extended(0x73);
inline constexpr machine::KeyEvent ctrl_right = extended(0x74);
inline constexpr machine::KeyEvent ctrl_end = extended(0x75);
}  // namespace keys

}  // namespace vm

#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "machine/keyboard.h"
#include "machine/scan_codes.h"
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

// Keys by name, with their character and scan codes.
namespace keys {
namespace scan_code = machine::scan_code;
inline constexpr machine::KeyEvent enter{13, scan_code::enter};
inline constexpr machine::KeyEvent escape{27, scan_code::escape};
inline constexpr machine::KeyEvent backspace{8, scan_code::backspace};
inline constexpr machine::KeyEvent tab{9, scan_code::tab};
inline constexpr machine::KeyEvent space{' ', scan_code::space};
inline constexpr machine::KeyEvent ctrl_c{3, scan_code::c};
inline constexpr machine::KeyEvent ctrl_t{20, scan_code::t};
inline constexpr machine::KeyEvent ctrl_break{0, scan_code::ctrl_break};
constexpr machine::KeyEvent extended(std::uint8_t scan_code) { return {0, scan_code}; }
inline constexpr machine::KeyEvent f1 = extended(scan_code::f1);
inline constexpr machine::KeyEvent up = extended(scan_code::up);
inline constexpr machine::KeyEvent down = extended(scan_code::down);
inline constexpr machine::KeyEvent left = extended(scan_code::left);
inline constexpr machine::KeyEvent right = extended(scan_code::right);
inline constexpr machine::KeyEvent home = extended(scan_code::home);
inline constexpr machine::KeyEvent end = extended(scan_code::end);
inline constexpr machine::KeyEvent insert = extended(scan_code::insert);
inline constexpr machine::KeyEvent del = extended(scan_code::del);
inline constexpr machine::KeyEvent ctrl_left = extended(scan_code::ctrl_left);
inline constexpr machine::KeyEvent ctrl_right = extended(scan_code::ctrl_right);
inline constexpr machine::KeyEvent ctrl_end = extended(scan_code::ctrl_end);
}  // namespace keys

}  // namespace vm

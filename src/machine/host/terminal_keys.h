#pragma once

#include <cstdint>
#include <span>

#include "machine/key_event.h"

namespace host {

// What one thing read from the terminal does to the PC keyboard buffer.
enum class KeyOutcome : std::uint8_t {
    Key,     // the key goes into the buffer
    Bell,    // a character the code page lacks: the PC would not have it
    Ignore,  // nothing the PC keyboard knows (a resize, a mouse report, ...)
};

struct DecodedKey {
    KeyOutcome outcome = KeyOutcome::Ignore;
    machine::KeyEvent key;

    friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// Key codes of our own for terminal sequences curses has no KEY_ name for.
// Far above the codes curses hands out itself.
namespace key_code {
inline constexpr int ctrl_left = 0x6000;
inline constexpr int ctrl_right = 0x6001;
inline constexpr int ctrl_end = 0x6002;
inline constexpr int ctrl_home = 0x6003;
inline constexpr int ctrl_page_down = 0x6004;
}  // namespace key_code

// A terminal sequence to teach curses: the terminfo capability that names
// it, and the xterm form for terminals whose description lacks it.
struct ExtraKey {
    const char* capability;
    const char* xterm_sequence;
    int code;
};
std::span<const ExtraKey> extra_keys();

// A character the terminal sent (already decoded from the locale's
// encoding) as the PC key that types it.
DecodedKey decode_character(char32_t character);
// A function key as curses reports it (a KEY_ code or one of ours) as the
// PC's extended key.
DecodedKey decode_key_code(int code);

}  // namespace host

#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "machine/utf8.h"

// The program's messages are written in the source as UTF-8 and become code
// page 866 bytes at compile time: "Пауза."_cp866 is a std::string_view of
// six bytes. A character code page 866 lacks stops the build.
namespace services {

namespace detail {

template <char... Utf8>
inline constexpr std::size_t character_count = (std::size_t{0} + ... +
                                                ((static_cast<unsigned char>(Utf8) & 0xC0) != 0x80 ? 1 : 0));

template <char... Utf8>
consteval std::array<char, character_count<Utf8...>> to_cp866() {
    constexpr char utf8[] = {Utf8..., '\0'};
    std::array<char, character_count<Utf8...>> out{};
    std::string_view text(utf8, sizeof...(Utf8));
    std::size_t o = 0;
    for (std::size_t at = 0; at < text.size();) {
        auto byte = machine::unicode_to_cp866(machine::decode_utf8(text, at));
        if (!byte) throw "character missing from code page 866";
        out[o++] = static_cast<char>(*byte);
    }
    return out;
}

template <char... Utf8>
inline constexpr std::array<char, character_count<Utf8...>> cp866_bytes = to_cp866<Utf8...>();

}  // namespace detail

// The literal takes its text as a pack of chars, the form GCC and clang both
// know, rather than as one object of class type: clang 14 crashes whenever it
// prints a literal of that kind, and it prints them by itself in notes, for
// instance while it tries std::string("..."_cp866) as a constant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... Utf8>
constexpr std::string_view operator""_cp866() {
    static_assert(std::is_same_v<Char, char>, "_cp866 takes an ordinary string literal");
    return {detail::cp866_bytes<Utf8...>.data(), detail::cp866_bytes<Utf8...>.size()};
}
#pragma GCC diagnostic pop

}  // namespace services

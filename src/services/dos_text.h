#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "machine/utf8.h"

// The program's messages are written in the source as UTF-8 and become code
// page 866 bytes at compile time: "Пауза."_cp866 is a std::string_view of
// six bytes. A character code page 866 lacks stops the build.
namespace services {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

namespace detail {

template <std::size_t N>
consteval std::size_t character_count(const Utf8Literal<N>& literal) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if ((static_cast<unsigned char>(literal.bytes[i]) & 0xC0) != 0x80) ++count;
    }
    return count;
}

template <auto Literal>
consteval auto to_cp866() {
    std::array<char, character_count(Literal)> out{};
    std::string_view text(Literal.bytes, sizeof(Literal.bytes) - 1);
    std::size_t o = 0;
    for (std::size_t at = 0; at < text.size();) {
        auto byte = machine::unicode_to_cp866(machine::decode_utf8(text, at));
        if (!byte) throw "character missing from code page 866";
        out[o++] = static_cast<char>(*byte);
    }
    return out;
}

template <auto Literal>
inline constexpr auto cp866_bytes = to_cp866<Literal>();

}  // namespace detail

template <Utf8Literal Literal>
constexpr std::string_view operator""_cp866() {
    return {detail::cp866_bytes<Literal>.data(), detail::cp866_bytes<Literal>.size()};
}

}  // namespace services

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/code_page_866.h"

// UTF-8, the host's text, to and from code page 866, the PC's: host file
// names and terminals meet the machine's bytes here.
namespace machine {

// The character that starts at text[at] in UTF-8; at moves past it. Bytes
// that do not form UTF-8 come out as U+FFFD, one per byte.
constexpr char32_t decode_utf8(std::string_view text, std::size_t& at) {
    auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) > text.size()) return U'\uFFFD';
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return U'\uFFFD';
        c = (c << 6) | (next & 0x3F);
        ++at;
    }
    return c;
}

// UTF-8 text as code page 866 bytes; nothing when a character has no byte.
inline std::optional<std::string> utf8_to_cp866(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto byte = unicode_to_cp866(decode_utf8(text, at));
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

// Appends the UTF-8 form of one character.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 866 bytes as UTF-8, every byte as the screen would show it.
inline std::string cp866_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) append_utf8(out, cp866_to_unicode(static_cast<std::uint8_t>(b)));
    return out;
}

}  // namespace machine

// The code page 866 table against the system's own conversion (iconv), for
// every byte.
#include <iconv.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/code_page_866.h"

namespace {

// The PC font's glyphs for the bytes that iconv takes as control codes.
const char32_t pc_font_glyphs[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char32_t house_glyph = U'⌂';

// The character iconv gives for one code page 866 byte.
std::optional<char32_t> iconv_character(unsigned char byte) {
    iconv_t conversion = iconv_open("UTF-32LE", "CP866");
    if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    std::size_t done = iconv(conversion, &in_at, &in_left, &out_at, &out_left);
    iconv_close(conversion);
    if (done == static_cast<std::size_t>(-1) || out_left != 0) return std::nullopt;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(CodePage866, EveryByteShowsAsIconvHasIt) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        std::optional<char32_t> expected = iconv_character(static_cast<unsigned char>(byte));
        ASSERT_TRUE(expected.has_value());
        if (byte < 32) {
            EXPECT_EQ(*expected, byte);
            expected = pc_font_glyphs[byte];
        } else if (byte == 127) {
            EXPECT_EQ(*expected, 127u);
            expected = house_glyph;
        }
        EXPECT_EQ(machine::cp866_characters[byte], *expected);
    }
}

}  // namespace

#include "import/shown_text.h"

#include <cstdio>

namespace importer {

namespace {

// The length of the well-formed UTF-8 character at the start of text that
// a terminal prints, or 0.
std::size_t printable_character(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    unsigned int low = 0;  // the least value a character of this length has
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        low = 0xA0;  // U+0080 to U+009F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    unsigned int value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value >= low && value <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t length = printable_character(text); length > 0) {
            shown += text.substr(0, length);
            text.remove_prefix(length);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text.front()));
            shown += escaped;
            text.remove_prefix(1);
        }
    }
    return shown;
}

}  // namespace importer

#pragma once

#include <cstddef>
#include <sstream>
#include <string>

// Whether every line of a help text fits 80 columns, a UTF-8 sequence
// counting as one.
inline bool fits_80_columns(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t columns = 0;
        for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (columns > 80) return false;
    }
    return true;
}

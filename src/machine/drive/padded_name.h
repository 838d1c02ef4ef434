#pragma once

#include <array>
#include <string_view>

#include "machine/dos_names.h"

namespace machine {

// A name's letters as DOS stores and compares them: upper case, the Latin
// ones and those of code page 866 alike (а..п at A0h-AFh, р..я at E0h-EFh,
// ё є ї ў at F1h-F7h, each after its capital).
constexpr char name_upper(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) return ascii_upper(c);
    if (byte >= 0xA0 && byte <= 0xAF) return static_cast<char>(byte - 0x20);
    if (byte >= 0xE0 && byte <= 0xEF) return static_cast<char>(byte - 0x50);
    if (byte >= 0xF1 && byte <= 0xF7 && byte % 2 == 1) return static_cast<char>(byte - 1);
    return c;
}

// A name as DOS compares names: the name field padded with spaces to 8
// characters, the extension field to 3, letters upper case.
struct PaddedName {
    std::array<char, name_width + extension_width> fields{};

    std::string_view text() const { return {fields.data(), fields.size()}; }
    std::string_view name_field() const { return text().substr(0, name_width); }

    friend bool operator==(const PaddedName&, const PaddedName&) = default;
    // Byte order, bytes from 80h above ASCII.
    friend bool operator<(const PaddedName& a, const PaddedName& b) { return a.text() < b.text(); }
};

// One path component in the padded fields, as DOS fills them: the part
// before the first '.' into the name field and the rest into the extension
// field, each cut to its width; '*' fills the rest of its field with '?'.
// "." and ".." keep their dots in the name field.
PaddedName padded_name(std::string_view component);

bool has_wildcards(std::string_view component);

// DOS wildcard matching: a '?' of the pattern matches any character of the
// name, padding included; every other character must be the same.
bool wildcard_match(const PaddedName& pattern, const PaddedName& name);

}  // namespace machine

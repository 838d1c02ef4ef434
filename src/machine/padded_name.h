#pragma once

#include <array>
#include <string_view>

namespace machine {

// DOS upper-cases the ASCII letters of a name and nothing else.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name as DOS compares names: the name field padded with spaces to 8
// characters, the extension field to 3, ASCII letters upper case.
struct PaddedName {
    static constexpr std::size_t name_width = 8;
    static constexpr std::size_t extension_width = 3;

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

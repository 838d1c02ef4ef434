#pragma once

#include <cstddef>

// How DOS spells paths and names, for the program and the drive alike.
namespace machine {

// An 8.3 name: up to 8 characters, a dot, up to 3 of extension.
inline constexpr std::size_t name_width = 8;
inline constexpr std::size_t extension_width = 3;

// DOS takes either slash between the components of a path.
constexpr bool is_path_separator(char c) { return c == '\\' || c == '/'; }

// a to z become A to Z; every other byte stays.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace machine

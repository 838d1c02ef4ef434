#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// What is wrong with a whole number given for an option, or nothing:
// "abc is not a number", "7999 is not in 8000 to 192000".
std::string integer_problem(const std::string& text, long low, long high);
// The same as a check for CLI11, which prefixes the option's name.
CLI::Validator integer_in(long low, long high);

// A moment or a length given as m:ss or as seconds, either with a
// fraction ("1:02.5", "62.5", "0"), as the nearest whole number of timer
// ticks, since a tune moves on only at ticks. Nothing for anything else.
std::optional<std::uint64_t> time_in_ticks(const std::string& text);
CLI::Validator time_value();

}  // namespace play

#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// A moment or a length given as m:ss or as seconds, either with a
// fraction ("1:02.5", "62.5", "0"), as the nearest whole number of timer
// ticks, since a tune moves on only at ticks. Nothing for anything else.
std::optional<std::uint64_t> time_in_ticks(const std::string& text);
CLI::Validator time_value();

}  // namespace play

/*
 * Turns a time typed as text into a count of timer ticks, and offers the same conversion as a
 * CLI11 check. The text is split at its first colon, each part goes through a strict number
 * reader, and the resulting seconds are scaled by the timer clock. The check drops the count, so
 * an accepted text has to be converted again for its value.
 */
#include "play/option_values.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "machine/io_ports.h"

namespace play {

namespace {

// Digits, then at most one fraction: the number it spells, or nothing.
std::optional<double> decimal(std::string_view text) {
    // std::from_chars would also take "-1", "1e3" or "inf", so the characters are checked first:
    // "1.5" passes, while ".5", "1." and those three do not.
    if (text.empty() || text.front() == '.' || text.back() == '.') return std::nullopt;
    std::size_t dots = 0;
    for (char c : text) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (dots > 1) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint64_t> time_in_ticks(const std::string& text) {
    std::string_view whole(text);
    double seconds = 0;
    if (std::size_t colon = whole.find(':'); colon != std::string_view::npos) {
        // m:ss, the seconds in two digits (and a fraction) below a minute.
        std::string_view minutes = whole.substr(0, colon);
        std::string_view rest = whole.substr(colon + 1);
        std::optional<double> minute_count = decimal(minutes);
        std::optional<double> second_count = decimal(rest);
        // Minutes must be whole, and the tests on rest turn down one-digit seconds: "1:02.5" gives
        // 62.5, "1:5" and "1:5.5" nothing.
        if (!minute_count || minutes.find('.') != std::string_view::npos || !second_count || *second_count >= 60 ||
            rest.size() < 2 || rest[1] == '.') {
            return std::nullopt;
        }
        seconds = *minute_count * 60 + *second_count;
    } else {
        std::optional<double> plain = decimal(whole);
        if (!plain) return std::nullopt;
        seconds = *plain;
    }
    // A day is far beyond any tune, and keeps the ticks exact.
    if (seconds > 86400) return std::nullopt;
    double ticks = seconds * machine::timer_clock_hz / machine::timer_clocks_per_tick;
    return static_cast<std::uint64_t>(std::llround(ticks));
}

CLI::Validator time_value() {
    return CLI::Validator(
        [](std::string& text) {
            return time_in_ticks(text) ? std::string() : "'" + text + "' is not a time (m:ss or seconds, up to a day)";
        },
        "");
}

}  // namespace play

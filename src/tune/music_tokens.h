#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tune {

// A music token as the file has it: its text (code page 866, without the
// spaces around it) and where it starts.
struct MusicToken {
    std::string text;
    std::uint32_t line = 0;
    std::size_t column = 0;  // bytes from 1
};

// The tokens of the music lines, after line music_start and through line
// last_line, in the order the player takes them: token k is the one that
// sounds from tick k. A line that does not split ends the list.
std::vector<MusicToken> music_tokens(const std::filesystem::path& music_file, std::uint32_t music_start,
                                     std::uint32_t last_line);

}  // namespace tune

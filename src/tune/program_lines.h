#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tune {

// Hands lines 1 through last_line of a music file to take, read as the
// program reads them, so that lines end where its lines end; the file
// ending first ends the reading, and so does take returning false. False
// when a line could not be read.
bool read_program_lines(const std::filesystem::path& music_file, std::uint32_t last_line,
                        const std::function<bool(std::uint32_t number, std::string text)>& take);

}  // namespace tune

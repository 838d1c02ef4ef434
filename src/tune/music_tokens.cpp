/*
 * Lists the tokens of the music lines up to last_line in file order, with the line and column
 * where each one stands.
 */
#include "tune/music_tokens.h"

#include "music/music_line.h"
#include "tune/diagnosis.h"
#include "tune/program_lines.h"

namespace tune {

std::vector<MusicToken> music_tokens(const std::filesystem::path& music_file, std::uint32_t music_start,
                                     std::uint32_t last_line) {
    std::vector<MusicToken> found;
    // A line that cannot be read ends the tune there too.
    read_program_lines(music_file, last_line, [&](std::uint32_t number, const std::string& text) {
        if (number <= music_start) return true;
        music::TokenList tokens;
        // Stops at the first line that does not split; the tokens of the lines before it are still
        // returned.
        if (!music::split_music_line(text, tokens)) return false;
        for (std::size_t index = 0; index < tokens.tokens.size(); ++index) {
            found.push_back({tokens.tokens[index], number, token_column(text, index)});
        }
        return true;
    });
    return found;
}

}  // namespace tune

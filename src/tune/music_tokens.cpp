#include "tune/music_tokens.h"

#include "music/music_file.h"
#include "music/music_line.h"
#include "services/text_file_input.h"
#include "tune/diagnosis.h"
#include "tune/play_machine.h"

namespace tune {

std::vector<MusicToken> music_tokens(const std::filesystem::path& music_file, std::uint32_t music_start,
                                     std::uint32_t last_line) {
    std::vector<MusicToken> found;
    // Read as the program reads it, so that lines end where its lines end.
    PlayMachine pc(music_file, nullptr);
    services::TextFileInput files(pc.machine().dos);
    try {
        files.open_for_input(TuneDirectory::dos_name, music::music_channel);
        for (std::uint32_t number = 1; number <= last_line; ++number) {
            if (files.at_end_of_file(music::music_channel) != 0) break;
            std::string text = files.read_file_line(music::music_channel);
            if (number <= music_start) continue;
            music::TokenList tokens;
            if (!music::split_music_line(text, tokens)) break;
            for (std::size_t index = 0; index < tokens.tokens.size(); ++index) {
                found.push_back({tokens.tokens[index], number, token_column(text, index)});
            }
        }
    } catch (const services::Failure&) {
        // A line that cannot be read ends the tune there too.
    }
    return found;
}

}  // namespace tune

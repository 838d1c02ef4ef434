/*
 * Reads a music file through a PlayMachine's drive and the services' text input, passing each line
 * to a callback without playing anything.
 */
#include "tune/program_lines.h"

#include "music/music_file.h"
#include "services/failure.h"
#include "services/text_file_input.h"
#include "tune/play_machine.h"

namespace tune {

bool read_program_lines(const std::filesystem::path& music_file, std::uint32_t last_line,
                        const std::function<bool(std::uint32_t number, std::string text)>& take) {
    PlayMachine pc(music_file, nullptr);
    services::TextFileInput files(pc.machine().dos);
    try {
        files.open_for_input(TuneDirectory::dos_name, music::music_channel);
        // Numbers count from 1; with last_line 0 the file is still opened, but take is not called
        // and the result is true.
        for (std::uint32_t number = 1; number <= last_line; ++number) {
            if (files.at_end_of_file(music::music_channel) != 0) break;
            if (!take(number, files.read_file_line(music::music_channel))) break;
        }
    } catch (const services::Failure&) {
        // A failure to open ends here too, and lines already handed to take are not withdrawn.
        return false;
    }
    return true;
}

}  // namespace tune

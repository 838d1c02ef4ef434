#include "music/music_file.h"

#include <cstddef>
#include <string>

#include "music/format_messages.h"
#include "music/variable_line.h"

namespace music {

namespace {

bool format_error(services::Console& console, services::TextFileInput& files, std::string_view message) {
    files.close_channel(music_channel);
    console.print_line(message);
    return false;
}

}  // namespace

bool load_music_file(services::Console& console, services::TextFileInput& files, VariableTable& variables,
                     std::string_view file_name) {
    if (prepared_line(files.read_file_line(music_channel)) != header_marker) {
        return format_error(console, files, bad_header_message);
    }
    std::size_t count = 0;
    for (;;) {
        const std::string line = prepared_line(files.read_file_line(music_channel));
        // Counted before the line is looked at: the 257th variable line is
        // refused only once the line after it has been read, whatever it is.
        if (count > VariableTable::capacity) return format_error(console, files, too_many_variables_message);
        if (line == music_marker) break;
        if (!is_variable_line(line)) return format_error(console, files, bad_command_message);
        ++count;
    }

    // The second pass reads the lines as they stand, untrimmed, from a fresh
    // open of the same name.
    files.close_channel(music_channel);
    files.open_for_input(file_name, music_channel);
    files.read_file_line(music_channel);
    variables.entries.clear();
    for (std::size_t i = 0; i < count; ++i) {
        variables.entries.push_back(read_variable(files.read_file_line(music_channel)));
    }
    files.read_file_line(music_channel);
    return true;
}

}  // namespace music

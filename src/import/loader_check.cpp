/*
 * Tries a music file on a virtual PC: the bytes are put on its drive, loaded with the music code,
 * and the lines that follow are split and checked token by token. Loading has to come first,
 * because it fills the variable table the tokens are looked up in. The first problem found is
 * returned and ends the check.
 */
#include "import/loader_check.h"

#include <fstream>

#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "music/music_file.h"
#include "music/music_line.h"
#include "music/variable_line.h"
#include "services/console.h"
#include "services/failure.h"
#include "services/text_file_input.h"

namespace importer {

namespace {

// Names the file both on the host's side and for the PC's own open, so the two cannot differ.
constexpr const char* check_name = "TUNE.TXT";

bool declares(const music::VariableTable& variables, const std::string& name) {
    for (const auto& variable : variables.entries) {
        if (variable.name == name) return true;
    }
    return false;
}

// What the loader printed, as the screen shows it.
std::string printed(const vm::VirtualMachine& pc) {
    // Empty rows are dropped and the others joined with spaces, so a message spread over several
    // rows becomes one line.
    std::string text;
    for (const std::string& row : pc.screen_text()) {
        if (row.empty()) continue;
        if (!text.empty()) text += ' ';
        text += row;
    }
    return text;
}

}  // namespace

std::optional<std::string> loader_problem(std::string_view music_file) {
    // A quiet PC of its own, whose drive is a fresh temporary directory.
    vm::VirtualMachine pc({.speaker_present = false});
    {
        // The enclosing block closes the file, and so writes out its buffer, before the PC opens
        // it.
        std::ofstream file(pc.drive_directory() / check_name, std::ios::binary);
        file.write(music_file.data(), static_cast<std::streamsize>(music_file.size()));
        if (!file) return "the music file could not be put to the check";
    }
    services::Console console(pc.machine());
    services::TextFileInput files(pc.dos);
    try {
        files.open_for_input(check_name, music::music_channel);
        music::VariableTable variables;
        // The loader explains a refusal on the screen, so the text is fetched from there.
        if (!music::load_music_file(console, files, variables, check_name)) return printed(pc);
        music::TokenList list;
        // Counts music lines from 1, not lines of the file.
        for (int line = 1; files.at_end_of_file(music::music_channel) == 0; ++line) {
            if (!music::split_music_line(files.read_file_line(music::music_channel), list)) {
                return "music line " + std::to_string(line) + " does not split into tokens";
            }
            for (const std::string& token : list.tokens) {
                // The first character alone decides: a digit makes the token a divisor, a Latin
                // letter a name to look up.
                const bool digit = !token.empty() && token[0] >= '0' && token[0] <= '9';
                if (!digit && !(music::is_latin_letter(token.empty() ? 0 : token[0]) && declares(variables, token))) {
                    // Tokens are in CP866, but the caller expects UTF-8.
                    return "music line " + std::to_string(line) + ": \"" + machine::cp866_to_utf8(token) +
                           "\" is neither a divisor nor a variable";
                }
            }
        }
    } catch (const services::Failure& failure) {
        // A run-time failure of the PC's services becomes a problem like the others.
        return std::string(failure.message());
    }
    return std::nullopt;
}

}  // namespace importer

/*
 * Turns lines of PLAY strings into a melody, or hands the whole text to the BASIC reader once a
 * line with a PLAY statement is found. One Voice goes through the strings in turn, so its clock
 * gives both the line starts and the end.
 */
#include "import/mml_reader.h"

#include "import/basic_program.h"
#include "import/play_string.h"
#include "import/text_lines.h"

namespace importer {

namespace {

// Lines of their own have no variables for X to play.
class NoVariables : public PlayVariables {
public:
    const PlayText& string_of(const std::string& name, SourcePlace place) const override {
        throw InputError(place.line, place.column,
                         "X plays " + name + ", and only a BASIC program with PLAY statements has variables");
    }
};

// A line of its own is the string, with or without its quotes.
PlayText plain_string(TextLine line) {
    std::string_view text = line.text;
    std::size_t start = text.find_first_not_of(" \t");
    // Needs a line that isn't blank: with nothing found, start would be npos and text[start] out
    // of range. So read_mml passes over blank lines first.
    std::size_t end = text.find_last_not_of(" \t") + 1;
    if (text[start] == '"') {
        ++start;
        // A lone quote leaves start and end both 1; without the first test it would close itself
        // and end - start would wrap.
        if (end > start && text[end - 1] == '"') --end;
    }
    return PlayText(text.substr(start, end - start), {line.number, static_cast<int>(start) + 1});
}

}  // namespace

bool has_play_statement(std::string_view text) {
    for (const TextLine& line : text_lines(text)) {
        if (is_play_statement_line(line.text)) return true;
    }
    return false;
}

MmlInput read_mml(std::string_view text) {
    if (has_play_statement(text)) return read_basic_program(text);
    const NoVariables no_variables;
    PlayStringReader strings(no_variables, text.size());
    MmlInput input;
    Voice voice;
    for (const TextLine& line : text_lines(text)) {
        if (is_blank(line.text)) continue;
        // Taken before the string plays, while the clock still stands at the end of the last one.
        input.melody.line_start_seconds.push_back(voice.time_seconds);
        strings.play(plain_string(line), voice, input.melody.notes);
    }
    input.melody.end_seconds = voice.time_seconds;
    return input;
}

}  // namespace importer

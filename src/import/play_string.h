#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "import/melody.h"

namespace importer {

// Where a character of the input stands: a line and a column, from 1.
struct SourcePlace {
    int line = 0;
    int column = 0;
};

// A string as PLAY gets it: its characters, where each run of them stands
// in the input, and where VARPTR$ put a pointer to a string variable (one
// character of the text stands for it).
class PlayText {
public:
    PlayText() = default;
    PlayText(std::string_view text, SourcePlace place) { append(text, place); }

    void append(std::string_view text, SourcePlace place);
    void append_pointer(const std::string& variable, SourcePlace place);
    void append(const PlayText& other);

    const std::string& text() const { return text_; }
    SourcePlace place_of(std::size_t offset) const;
    // The variable a VARPTR$ pointer at this offset names, or null.
    const std::string* pointer_at(std::size_t offset) const;

private:
    struct Run {
        std::size_t offset = 0;
        SourcePlace place;
        std::string pointer;  // a VARPTR$'s variable; empty for text
    };
    std::string text_;
    std::vector<Run> runs_;
};

// The state of one voice that carries from one PLAY string to the next.
struct Voice {
    int octave = 4;
    int length = 4;
    int tempo = 120;
    double sounding = 7.0 / 8.0;  // MN: the part of each note that sounds
    double time_seconds = 0.0;
};

// The string variables that the X command of a string can play.
class PlayVariables {
public:
    virtual ~PlayVariables() = default;
    // The string of a variable, or an InputError at the place of the X
    // when it cannot be known.
    virtual const PlayText& string_of(const std::string& name, SourcePlace place) const = 0;
};

// Plays music strings in GW-BASIC's grammar: notes A to G with #, + or -,
// lengths and dots, N, O, <, >, L, T, P (and R), MN, ML, MS, MF, MB, V
// (read and ignored) and X; spaces and ';' between commands. A fault
// raises an InputError at its place.
class PlayStringReader {
public:
    // At most character_budget characters are played in all, counting each
    // string played through X again: strings that play one another would
    // otherwise grow without bound.
    PlayStringReader(const PlayVariables& variables, std::size_t character_budget)
        : variables_(variables), character_budget_(character_budget), budget_(character_budget) {}

    void play(const PlayText& text, Voice& voice, std::vector<Note>& notes);

private:
    const PlayVariables& variables_;
    std::size_t character_budget_;
    std::size_t budget_;                // what is left of it
    std::vector<std::string> playing_;  // the variables X is inside of
};

}  // namespace importer

#pragma once

#include <array>
#include <string>

namespace sound {

// One reference note of octave 3: its frequency and its name.
struct NoteRow {
    float frequency = 0.0f;
    std::string name;
};

// The seven reference notes, do to si, rows numbered 1 to 7.
struct NoteTable {
    static constexpr int row_count = 7;
    std::array<NoteRow, row_count> rows;

    NoteRow& row(int number) { return rows[static_cast<std::size_t>(number - 1)]; }
    const NoteRow& row(int number) const { return rows[static_cast<std::size_t>(number - 1)]; }
};

// Fills the table from the program's built-in note data.
void fill_note_table(NoteTable& table);

}  // namespace sound

#include "sound/note_table.h"

#include <array>
#include <string_view>

#include "services/built_in_data.h"
#include "services/dos_text.h"

namespace sound {

using services::operator""_cp866;

namespace {

// Octave 3, do to si: the frequency in hertz and the name, one note a line.
constexpr std::array<std::string_view, NoteTable::row_count> note_data = {
    " 523.3, \"до\""_cp866, " 587.3, \"рэ\""_cp866, " 659.3, \"ми\""_cp866, " 698.3, \"фа\""_cp866,
    " 784, \"соль\""_cp866, " 880, \"ля\""_cp866,   " 987.7, \"си\""_cp866,
};

}  // namespace

void fill_note_table(NoteTable& table) {
    services::BuiltInData data(note_data);
    for (int row = 1; row <= NoteTable::row_count; ++row) {
        // Read as data, each frequency is the single nearest to its decimal.
        table.row(row).frequency = data.read_data_number();
        table.row(row).name = data.read_data_text();
    }
}

}  // namespace sound

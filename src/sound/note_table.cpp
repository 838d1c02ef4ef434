#include "sound/note_table.h"

#include "services/dos_text.h"

namespace sound {

using services::operator""_cp866;

// Sets the rows directly, as single-precision values; reading them from the
// built-in data lines comes with the number reader.
void fill_note_table(NoteTable& table) {
    table.row(1) = {523.3f, std::string("до"_cp866)};
    table.row(2) = {587.3f, std::string("рэ"_cp866)};
    table.row(3) = {659.3f, std::string("ми"_cp866)};
    table.row(4) = {698.3f, std::string("фа"_cp866)};
    table.row(5) = {784.0f, std::string("соль"_cp866)};
    table.row(6) = {880.0f, std::string("ля"_cp866)};
    table.row(7) = {987.7f, std::string("си"_cp866)};
}

}  // namespace sound

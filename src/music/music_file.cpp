#include "music/music_file.h"

namespace music {

// Accepts the file as it stands, with no variables; validation and loading
// come with the music file format.
bool load_music_file(services::Console&, services::TextFileInput&, VariableTable& variables, std::string_view) {
    variables.entries.clear();
    return true;
}

}  // namespace music

// Any bytes as BASIC PLAY strings, one a line or in the PLAY statements of
// a program: reading either gives notes in start order (the voices of a
// PLAY may overlap), each with a finite, positive length and within the
// tune, or stops at a fault with its place; a short tune becomes a music
// file that pctune's loader takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/input_error.h"
#include "import/mml_reader.h"
#include "import_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const importer::Melody melody = importer::read_mml(bytes).melody;
        import_fuzz::check_melody(melody, 0.0);
        import_fuzz::check_import(bytes, !melody.notes.empty(), melody.end_seconds, importer::InputKind::Mml);
    } catch (const importer::InputError&) {
    }
    return 0;
}

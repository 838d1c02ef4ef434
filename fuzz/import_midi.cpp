// Any bytes as a MIDI file: reading either gives the notes in the order
// they start or stops at a fault with its byte offset; a short tune becomes
// a music file that pctune's loader takes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "import/input_error.h"
#include "import/midi_reader.h"
#include "import_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const importer::Melody melody = importer::read_midi(bytes, {});
        import_fuzz::check_melody(melody);
        import_fuzz::check_import(bytes, !melody.notes.empty(), melody.end_seconds, importer::InputKind::Midi);
    } catch (const importer::InputError&) {
    } catch (const std::runtime_error& error) {
        // A file of drums alone is refused with the way to take them.
        import_fuzz::check(std::string_view(error.what()).starts_with("there is no note in it but on channel 10"));
    }
    return 0;
}

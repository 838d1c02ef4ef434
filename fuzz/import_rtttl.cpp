// Any bytes as RTTTL ringtones: reading either gives ringtones whose notes
// follow one another in time or stops at a fault with its place; a short
// tune becomes a music file that pctune's loader takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/input_error.h"
#include "import/rtttl_reader.h"
#include "import_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto ringtones = importer::read_rtttl(bytes).ringtones;
        bool has_notes = false;
        double seconds = 0.0;
        for (const auto& ringtone : ringtones) {
            import_fuzz::check_melody(ringtone.melody);
            has_notes = has_notes || !ringtone.melody.notes.empty();
            seconds += ringtone.melody.end_seconds + 1.0;
        }
        import_fuzz::check_import(bytes, has_notes, seconds, importer::InputKind::Rtttl);
    } catch (const importer::InputError&) {
    }
    return 0;
}

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/input_kind.h"
#include "import/midi_reader.h"
#include "tune/refusal.h"

namespace importer {

struct ImportOptions {
    std::optional<InputKind> from;  // none: from the name and the content
    double tempo_percent = 100.0;   // 200 plays twice as fast
    int transpose_semitones = 0;
    MidiChoice midi;
    bool each_ringtone = false;  // a tune for each ringtone, not one for all
};

// One music file made from the input.
struct ImportedTune {
    std::optional<std::string> title;  // a ringtone's own name; none for the other kinds
    std::string music;                 // the file's bytes
};

// A music file made that pctune would not play to its end.
class RefusedTune : public std::runtime_error {
public:
    explicit RefusedTune(tune::Refusal refusal)
        : std::runtime_error("the music file made would not play in pctune"), refusal_(std::move(refusal)) {}
    const tune::Refusal& refusal() const { return refusal_; }

private:
    tune::Refusal refusal_;
};

// The music files an input makes, each run as pctune runs it: one it would
// refuse raises a RefusedTune. A fault of the input raises an InputError,
// a tune that cannot be made a std::runtime_error; each warning (a pitch
// moved into the speaker's range, a bad ringtone left out among good ones)
// is added to the list; parts_left_out, when given, gets how many
// ringtones were left out.
std::vector<ImportedTune> import_tunes(std::string_view input_name, std::string_view bytes,
                                       const ImportOptions& options, std::vector<std::string>& warnings,
                                       std::size_t* parts_left_out = nullptr);

}  // namespace importer

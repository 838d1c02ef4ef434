/*
 * Tells which kind of input a file is, its name's extension going before its content. Without a
 * known extension, the MIDI test sees the raw bytes first; then the first line that is not blank
 * decides alone, and MML is what remains when nothing else fits.
 */
#include "import/input_kind.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "import/midi_reader.h"
#include "import/rtttl_reader.h"
#include "import/text_lines.h"

namespace importer {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string trimmed_lower(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    // For "  VAR:  " the first and last characters kept are at 2 and 5, so the length is 5 + 1 - 2
    // = 4.
    return lower(line.substr(start, line.find_last_not_of(' ') + 1 - start));
}

}  // namespace

std::optional<InputKind> kind_of_name(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    const std::size_t slash = file_name.rfind('/');
    // A dot before the last slash belongs to a directory: "songs.mid/tune" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    const std::string extension = lower(file_name.substr(dot + 1));
    if (extension == "rtttl" || extension == "rtx" || extension == "rtt") return InputKind::Rtttl;
    if (extension == "mml" || extension == "bas" || extension == "play") return InputKind::Mml;
    if (extension == "mid" || extension == "midi" || extension == "smf" || extension == "kar") return InputKind::Midi;
    // No extension gives Music; that kind comes from the content or from kind_named.
    return std::nullopt;
}

std::string_view kind_title(InputKind kind) {
    switch (kind) {
        case InputKind::Rtttl:
            return "RTTTL";
        case InputKind::Mml:
            return "MML";
        case InputKind::Midi:
            return "MIDI";
        case InputKind::Music:
            break;
    }
    return "a music file";
}

std::optional<InputKind> kind_named(std::string_view name) {
    if (name == "rtttl") return InputKind::Rtttl;
    if (name == "mml") return InputKind::Mml;
    if (name == "midi") return InputKind::Midi;
    if (name == "music") return InputKind::Music;
    return std::nullopt;
}

InputKind input_kind(std::string_view file_name, std::string_view bytes) {
    if (auto kind = kind_of_name(file_name)) return *kind;
    if (looks_like_midi(bytes)) return InputKind::Midi;
    for (const TextLine& line : text_lines(bytes)) {
        if (is_blank(line.text)) continue;
        // pctune's own marker, spaces around it and letter case aside.
        if (trimmed_lower(line.text) == "var:") return InputKind::Music;
        // A ringtone first: its name may hold the word PLAY.
        if (looks_like_rtttl(line.text)) return InputKind::Rtttl;
        // The first line with text always returns, so later lines are never looked at.
        return InputKind::Mml;
    }
    // Reached only when the input is empty or all its lines are blank.
    return InputKind::Mml;
}

}  // namespace importer

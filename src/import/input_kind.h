#pragma once

#include <optional>
#include <string_view>

namespace importer {

enum class InputKind { Rtttl, Mml, Midi, Music };

// The kind a name given to --from stands for: rtttl, mml, midi or music.
std::optional<InputKind> kind_named(std::string_view name);

// The kind a file name's extension tells, where it is one of a kind's own
// (.rtttl, .mml, .bas, .mid ...).
std::optional<InputKind> kind_of_name(std::string_view file_name);

// The kind as messages name it: "RTTTL", "MML", "MIDI", "a music file".
std::string_view kind_title(InputKind kind);

// The kind of an input: from its file name's extension where that is one
// of a kind's own (.rtttl, .mml, .bas, .mid ...), else from its content.
InputKind input_kind(std::string_view file_name, std::string_view bytes);

}  // namespace importer

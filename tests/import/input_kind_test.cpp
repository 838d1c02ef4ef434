#include <gtest/gtest.h>

#include <string>

#include "import/input_kind.h"
#include "midi_bytes.h"

namespace {

using importer::InputKind;

struct KindCase {
    const char* name;
    std::string bytes;
    InputKind kind;
};

// The extension decides where it is one of a kind's own, whatever the
// content; otherwise the content does, so that a tune saved as .txt, or
// read from /dev/stdin, still comes out right.
const KindCase kind_cases[] = {
    {"tune.RTTTL", "C D E", InputKind::Rtttl},
    {"tune.bas", "t:d=4:c", InputKind::Mml},
    {"dir.mid/tune", "MThd", InputKind::Midi},
    {"song.Mid", "t:d=4:c", InputKind::Midi},
    {"song.txt", import_test::midi_file({{import_test::note_on(0, 1, 60)}}), InputKind::Midi},
    {"mine.txt", "\r\n  VAR: \nLa3 = 1355\nmusic:\nLa3\n", InputKind::Music},
    {"tone.txt", "\n  Tune : d=4, o=5, b=160 : e6,8b,8c6\n", InputKind::Rtttl},
    {"tone", "t::c", InputKind::Rtttl},
    {"prog.txt", "10 CLS\n20 PLAY \"O3 C D: E\"\n", InputKind::Mml},
    {"/dev/stdin", "T180 O3 L8 C D E", InputKind::Mml},
    {"empty", "", InputKind::Mml},
};

TEST(InputKind, ComesFromTheExtensionOrElseTheContent) {
    for (const KindCase& c : kind_cases) EXPECT_EQ(importer::input_kind(c.name, c.bytes), c.kind) << c.name;
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "import/input_kind.h"
#include "imported.h"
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
    {"rtx.txt", "Tone:d=8,o=5,b=100,l=15,s=n:c,8f_5", InputKind::Rtttl},
    {"play.txt", "Play It Again:d=4,o=5,b=100:c", InputKind::Rtttl},
    {"bom.txt", "\xEF\xBB\xBFt:d=4,o=5,b=100:c", InputKind::Rtttl},
    {"bom music.txt", "\xEF\xBB\xBFvar:\nmusic:\n", InputKind::Music},
    {"vars.txt", "10 A$ = \"CDE\"\n20 PLAY A$\n", InputKind::Mml},
    {"assign.txt", "10 A=1:B=2:C=3\n", InputKind::Mml},
    {"prog.txt", "10 CLS\n20 PLAY \"O3 C D: E\"\n", InputKind::Mml},
    {"/dev/stdin", "T180 O3 L8 C D E", InputKind::Mml},
    {"empty", "", InputKind::Mml},
};

TEST(InputKind, ComesFromTheExtensionOrElseTheContent) {
    for (const KindCase& c : kind_cases) EXPECT_EQ(importer::input_kind(c.name, c.bytes), c.kind) << c.name;
}

// Editors on other systems start a text with a UTF-8 byte-order mark:
// every text kind reads the same with it as without, errors at the same
// places.
TEST(InputKind, AByteOrderMarkIsSkippedInEveryTextKind) {
    const std::pair<InputKind, std::string> texts[] = {
        {InputKind::Rtttl, "t:d=4,o=5,b=120:c,d"},
        {InputKind::Mml, "ML O3 C D"},
        {InputKind::Mml, "10 PLAY \"ML O3 C D\""},
        {InputKind::Music, "var:\nLa3 = 1355\nmusic:\nLa3\n"},
    };
    for (const auto& [kind, text] : texts) {
        const std::string with_mark = "\xEF\xBB\xBF" + text;
        EXPECT_EQ(import_test::imported_music("tune", with_mark, {.from = kind}),
                  import_test::imported_music("tune", text, {.from = kind}))
            << text;
        // And found by content.
        EXPECT_EQ(importer::input_kind("tune", with_mark), kind) << text;
    }
    const import_test::BrokenText marked_faults[] = {{"\xEF\xBB\xBFt::c,x", 1, 6, "expected a note: a to g, h or p"}};
    import_test::expect_faults_located(InputKind::Rtttl, "bad.rtttl", marked_faults);
}

}  // namespace

/*
 * Runs the pctune-import command inside the test process and compares exit status, standard
 * output, standard error and the files left behind with exact expectations. The tests write an
 * input into a directory of their own, call the command through run(), then look at the two
 * captured streams and the directory listing. Status 0 goes with a tune or help given, 1 with an
 * input or output that fails, 2 with bad usage. Because run() empties both streams first, a test
 * must look at one run's text before starting the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "import/command.h"
#include "import/input_file.h"
#include "imported.h"
#include "midi_bytes.h"
#include "support/help_text.h"
#include "tune/diagnosis.h"
#include "tune/tune_run.h"

namespace {

namespace fs = std::filesystem;
using import_test::music_file;

// Fixture that owns a scratch directory and the two streams the command writes to. GoogleTest
// builds a new one for each test, so neither files nor text carry over from one test to another.
class Command : public testing::Test {
protected:
    // The process number and the test's name keep apart tests that run at the same time in several
    // processes. Process numbers are reused, so a directory left by a run that was killed may have
    // this very name; it is removed first, as a stray file would upset the tests that compare
    // files() exactly.
    Command()
        : directory_(fs::temp_directory_path() / ("pctune-import-" + std::to_string(::getpid()) + "-" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    // Runs after a failed ASSERT as well, since that only returns from the test body.
    ~Command() override { fs::remove_all(directory_); }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }
    // Replaces a file of that name. Binary mode keeps the bytes as given, which the tests of line
    // ends and MIDI depend on. The stream is a temporary, so the file is closed before the command
    // gets to read it.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(directory_ / name, std::ios::binary) << bytes;
    }
    // A file that does not exist reads as an empty string, so whether one was written is a
    // question for files().
    std::string read(const std::string& name) const {
        std::ifstream file(directory_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Bare names of all that lies in the directory, inputs included. Comparing the whole set also
    // reveals a leftover temporary file or an output under an unexpected name.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_)) names.insert(entry.path().filename().string());
        return names;
    }
    // Puts the program's name in front, as in argv, so tests list only what a user would type
    // after it. The list is taken by value because it is changed here.
    int run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "pctune-import");
        out_.str({});
        err_.str({});
        return importer::run_command(arguments, out_, err_);
    }

    fs::path directory_;
    std::ostringstream out_;
    std::ostringstream err_;
};

const std::string scale = "t:d=4,o=5,b=120:c,d";
// A quarter note at 120 beats a minute lasts 0.5 s, which is 9.1 ticks of the PC timer's 18.2 a
// second, hence *9. The values are timer divisors: 1193180 / 523 Hz gives 2281 for Do3.
const std::string scale_music = music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*9"});

TEST_F(Command, WritesBesideTheInputWithTheExtensionTxt) {
    write("tune.rtttl", scale);
    EXPECT_EQ(run({path("tune.rtttl")}), 0) << err_.str();
    EXPECT_EQ(read("tune.txt"), scale_music);
    EXPECT_EQ(files(), (std::set<std::string>{"tune.rtttl", "tune.txt"}));
    EXPECT_EQ(err_.str(), "");
}

TEST_F(Command, ReplacesAnExistingOutputOnlyWithForce) {
    write("tune.rtttl", scale);
    write("out.txt", "mine");
    // Refused with status 1, not 2: the command line is well formed, it is the existing file that
    // stands in the way.
    EXPECT_EQ(run({path("tune.rtttl"), path("out.txt")}), 1);
    EXPECT_EQ(err_.str(), "pctune-import: " + path("out.txt") + ": exists already (--force replaces it)\n");
    EXPECT_EQ(read("out.txt"), "mine");
    EXPECT_EQ(run({"--force", path("tune.rtttl"), path("out.txt")}), 0);
    EXPECT_EQ(read("out.txt"), scale_music);
    EXPECT_EQ(files(), (std::set<std::string>{"tune.rtttl", "out.txt"}));
}

TEST_F(Command, NeverOverwritesTheInput) {
    write("tune.txt", scale);
    // The first list names no output, and the default for tune.txt is tune.txt itself. The second
    // spells the same file differently and adds --force, so comparing the names as text would not
    // be enough, and --force gives no leave to destroy the input. In both, the last argument is
    // also the output's name as the message shows it.
    for (const auto& arguments : {std::vector<std::string>{path("tune.txt")},
                                  std::vector<std::string>{"--force", path("tune.txt"), path("./tune.txt")}}) {
        EXPECT_EQ(run(arguments), 1);
        EXPECT_EQ(err_.str(), "pctune-import: " + fs::path(arguments.back()).string() +
                                  ": would overwrite the input; name another OUTPUT\n");
        EXPECT_EQ(read("tune.txt"), scale);
    }
}

TEST_F(Command, ADashWritesToStandardOutput) {
    write("tune.rtttl", scale);
    EXPECT_EQ(run({path("tune.rtttl"), "-"}), 0);
    EXPECT_EQ(out_.str(), scale_music);
    // The tune.txt that would be the default output must not appear beside the text on standard
    // output.
    EXPECT_EQ(files(), std::set<std::string>{"tune.rtttl"});
}

TEST_F(Command, AFailingStandardOutputIsReported) {
    write("tune.rtttl", scale);
    // A stream without a buffer is in a failed state from the start. run() cannot be used here, as
    // it passes out_, so the program's name is given by hand.
    std::ostream full(nullptr);  // fails every write, as /dev/full does
    EXPECT_EQ(importer::run_command({"pctune-import", path("tune.rtttl"), "-"}, full, err_), 1);
    EXPECT_EQ(err_.str(), "pctune-import: standard output cannot be written\n");
}

TEST_F(Command, AllWritesAFileForEachRingtoneNamedAfterIt) {
    // The names show the rules for files: "Happy Day!" is lowered and stripped to happyday; the
    // second happyday would collide, so its last letter gives way to a digit, happyda2, staying
    // within eight characters; a ringtone without a name becomes tune.
    write("tones.rtttl", "Happy Day!:d=4,o=5,b=120:c\nhappyday:d=4,o=5,b=120:d\n:d=4,o=5,b=120:e\n");
    EXPECT_EQ(run({"--all", path("tones.rtttl")}), 0) << err_.str();
    EXPECT_EQ(files(), (std::set<std::string>{"tones.rtttl", "happyday.txt", "happyda2.txt", "tune.txt"}));
    EXPECT_EQ(read("happyda2.txt"), music_file({"Re3 = 2032"}, {"P,Re3*9"}));
    EXPECT_EQ(run({"--all", path("tones.rtttl"), "-"}), 2);
    // Other kinds have no ringtones: their file goes where it always does.
    write("song.mid", import_test::midi_file({{import_test::note_on(0, 1, 72), import_test::note_off(96, 1, 72)}}));
    std::set<std::string> expected = files();
    expected.insert("song.txt");
    EXPECT_EQ(run({"--all", path("song.mid")}), 0) << err_.str();
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(read("song.txt"), music_file({"Do3 = 2281"}, {"P,Do3*9"}));
}

TEST_F(Command, RewritesAMusicFileWithCrLf) {
    // Mixes LF with a lone CR after "P = 0"; both count as line ends and come out as CR LF.
    write("linux.txt", "var:\nLa3 = 1355\r\nP = 0\rmusic:\nLa3,P\n");
    EXPECT_EQ(run({"--from", "music", path("linux.txt"), path("dos.txt")}), 0) << err_.str();
    EXPECT_EQ(read("dos.txt"), "var:\r\nLa3 = 1355\r\nP = 0\r\nmusic:\r\nLa3,P\r\n");
    // Found by its content as well.
    EXPECT_EQ(run({path("linux.txt"), "-"}), 0);
    EXPECT_EQ(out_.str(), read("dos.txt"));
}

// Nothing is written for a bad input, not even the temporary file.
TEST_F(Command, BrokenInputsSayWhatIsWrongAndLeaveNoFile) {
    // The track holds 12 bytes: four for each note event, with its one-byte delta time, and four
    // for the end-of-track event. Cutting two from the end leaves the 10 that the message reports.
    // The track's chunk starts at byte 14, counted from 0, right after the 14-byte header chunk.
    const std::string midi =
        import_test::midi_file({{import_test::note_on(0, 1, 72), import_test::note_off(96, 1, 72)}});
    struct Broken {
        std::string name;
        std::string bytes;
        std::string message;
    };
    // Lines and columns count from 1 and point at the start of the faulty item: in
    // "tune:d=4,o=5,b=x:c" the x is the 16th character, and in "c,d12" the place given is the
    // first digit of 12. Where the extension settles the kind, the message leaves out "read as".
    const Broken inputs[] = {
        {"cut.mid", midi.substr(0, midi.size() - 2), ": byte 14: the chunk of 12 bytes is cut short: 10 are left"},
        {"header.rtttl", "tune:d=4,o=5,b=x:c", ":1:16: expected a number"},
        {"command.mml", "O3 C D\nE F H", ":2:5: unknown command 'H'"},
        {"octave.rtttl", "tune:d=4,o=5,b=120:c,d12", ":1:23: octave must be 0 to 9"},
        // A music file the program would refuse, said as pctune-play --check
        // says it; .txt tells no kind, so the line says which was taken.
        {"value.txt", "var:\nA = 99999\nmusic:\nA\n",
         ":2:5: (read as a music file) the value is outside -32768..32767 (pctune: «Ошибка в программе.»)"},
        {"token.txt", "var:\nA = 1355\nmusic:\nA,B\n",
         ":4:3: (read as a music file) no variable is named \"B\" (pctune: «Ошибка в команде.»)"},
        // Any kind found by the content alone, whatever the fault.
        {"command.data", "O3 C D\nE F H", ":2:5: (read as MML) unknown command 'H'"},
        {"header.data", "tune:d=4,o=5,b=x:c", ":1:16: (read as RTTTL) expected a number"},
        {"cut.data", midi.substr(0, midi.size() - 2),
         ": byte 14: (read as MIDI) the chunk of 12 bytes is cut short: 10 are left"},
        {"empty.data", "O3 L4", ": (read as MML) there is no note in it"},
    };
    for (const Broken& input : inputs) {
        write(input.name, input.bytes);
        EXPECT_EQ(run({path(input.name), path("out.txt")}), 1) << input.name;
        EXPECT_EQ(err_.str(), path(input.name) + input.message + "\n");
        EXPECT_EQ(files().count("out.txt"), 0u) << input.name;
    }
    // One file for each input and no more, so no temporary file is left either. This holds only
    // while the names in the table differ from one another.
    EXPECT_EQ(files().size(), std::size(inputs));
    // A kind named by --from is not said again.
    EXPECT_EQ(run({"--from", "mml", path("command.data"), path("out.txt")}), 1);
    EXPECT_EQ(err_.str(), path("command.data") + ":2:5: unknown command 'H'\n");
}

// A music file given as it is, CR LF and all: its fault is said in the
// very line pctune-play --check gives, place and words.
TEST_F(Command, AMusicFileIsRefusedAsTheCheckOfThePlayerRefusesIt) {
    // In turn: a value out of range, two commas in a row, a name without a variable, a music line
    // lacking its colon, and a file with neither section.
    const std::string refused[] = {
        "var:\r\nA = 99999\r\nmusic:\r\nA\r\n",
        "var:\r\nA = 1355\r\nmusic:\r\nA,,A\r\n",
        "var:\r\nA = 1355\r\nmusic:\r\nA,B\r\n",
        "var:\r\nA = 1355\r\nmusic\r\nA\r\n",
        "tune\r\n",
    };
    for (const std::string& music : refused) {
        write("song.txt", music);
        tune::TuneRun check(path("song.txt"), nullptr);
        const tune::TuneOutcome outcome = check.run();
        // The player has to refuse the file too, or there would be no diagnosis to compare with.
        ASSERT_FALSE(outcome.played()) << music;
        // The expected line is built by the player's own functions rather than spelled out, so the
        // two programs cannot drift apart in wording unnoticed.
        const std::string checked =
            tune::diagnosis_line(path("song.txt"), tune::diagnose(outcome, path("song.txt")), outcome);
        EXPECT_EQ(run({"--from", "music", path("song.txt"), "-"}), 1) << music;
        EXPECT_EQ(err_.str(), checked + "\n");
    }
}

// An input without end is refused at the most that is read, as one of
// that size or more is; one of the most itself is read.
TEST_F(Command, ReadsAtMost64MegabytesOfAnyInput) {
    const std::string too_large = "larger than 64 MB, more than any tune: not read\n";
    // /dev/zero never ends and reports no useful size, so the limit has to hold while reading; a
    // check of the file's size beforehand would not stop this run.
    EXPECT_EQ(run({"/dev/zero", path("out.txt")}), 1);
    EXPECT_EQ(err_.str(), "pctune-import: /dev/zero: " + too_large);
    // resize_file needs a file that exists. Growing it fills it with zero bytes, so the test need
    // not write 64 MB itself.
    write("huge.mml", "");
    fs::resize_file(directory_ / "huge.mml", importer::most_input_bytes + 1);
    EXPECT_EQ(run({path("huge.mml"), path("out.txt")}), 1);
    EXPECT_EQ(err_.str(), "pctune-import: " + path("huge.mml") + ": " + too_large);
    fs::resize_file(directory_ / "huge.mml", importer::most_input_bytes);
    // Exactly the limit gets past the size check, yet zeros are no MML, so the status is still 1.
    // What matters is that the complaint is now a different one.
    EXPECT_EQ(run({path("huge.mml"), path("out.txt")}), 1);
    EXPECT_EQ(err_.str().find(too_large), std::string::npos) << err_.str();
    EXPECT_EQ(files(), std::set<std::string>{"huge.mml"});
}

// Each option, as parsed, changes the tune it should; a warning goes to
// standard error and the tune is still written.
TEST_F(Command, OptionsReachTheImport) {
    write("tune.rtttl", scale);
    // Track 2 plays on channel 1, track 3 on channel 2, each a note of its own.
    write("two.mid", import_test::midi_file({{import_test::tempo(0, 500000)},
                                             {import_test::note_on(0, 1, 60), import_test::note_off(96, 1, 60)},
                                             {import_test::note_on(0, 2, 72), import_test::note_off(96, 2, 72)}}));
    // The extension tells no kind, so --from has to supply it. The two notes come out as the same
    // music as the RTTTL scale.
    write("tune.data", "ML O3 C D");
    struct Case {
        std::vector<std::string> arguments;
        std::string music;
        std::string warning;
    };
    // At tempo 200 the scale's 18 ticks become 9: the notes end at 4.55 and 9.1 ticks, rounded to
    // 5 and 9, which leaves 5 for the first and 4 for the second. Without a choice, two.mid gives
    // Do3, the higher of two notes sounding together, so Do2 proves that a track or channel was
    // picked. Four octaves down, Do-1 at 32.7 Hz would need a divisor near 36500, above 32767, and
    // moves up to Do0; Re-1 with 32505 still fits and stays.
    const Case cases[] = {
        {{"--tempo", "200", path("tune.rtttl")}, music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*5,Re3*4"}), ""},
        {{"--transpose", "-12", path("tune.rtttl")}, music_file({"Do2 = 4554", "Re2 = 4058"}, {"P,Do2*9,Re2*9"}), ""},
        {{"--transpose=2", path("tune.rtttl")}, music_file({"Re3 = 2032", "Mi3 = 1810"}, {"P,Re3*9,Mi3*9"}), ""},
        {{"--transpose", "+02", path("tune.rtttl")}, music_file({"Re3 = 2032", "Mi3 = 1810"}, {"P,Re3*9,Mi3*9"}), ""},
        {{path("two.mid")}, music_file({"Do3 = 2281"}, {"P,Do3*9"}), ""},
        {{"--track", "2", path("two.mid")}, music_file({"Do2 = 4554"}, {"P,Do2*9"}), ""},
        {{"--track", "2", "--track", "3", path("two.mid")}, music_file({"Do3 = 2281"}, {"P,Do3*9"}), ""},
        {{"--channel", "1", path("two.mid")}, music_file({"Do2 = 4554"}, {"P,Do2*9"}), ""},
        {{"--from", "mml", path("tune.data")}, music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*9"}), ""},
        {{"--transpose", "-48", path("tune.rtttl")},
         music_file({"Re-1 = 32505", "Do0 = 18356"}, {"P,Do0*9,Re-1*9"}),
         path("tune.rtttl") + ": warning: Do-1 (32.7 Hz) is out of the speaker's range; moved up 1 octave\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Sends the tune to out_, so the cases leave no output file for the next one to stumble
        // over.
        arguments.push_back("-");
        EXPECT_EQ(run(arguments), 0) << arguments.front() << ": " << err_.str();
        EXPECT_EQ(out_.str(), c.music) << arguments.front();
        EXPECT_EQ(err_.str(), c.warning) << arguments.front();
    }
}

// Each usage error exactly, in the words pctune-play has for the same
// fault; every numeric option refuses what is not a number in its range,
// nan and infinities among them.
TEST_F(Command, BadUsageEndsWithStatus2AndHelpWith0) {
    // The input exists and is good, so a failure below can come only from the arguments.
    write("x.rtttl", scale);
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const std::string x = path("x.rtttl");
    // An unknown option is reported ahead of a missing INPUT. --tempo takes fractions, so inf and
    // 1e999 count as numbers and fail on the range, while the whole-number options refuse them as
    // no number at all; nan is refused by both. --tempo may not be repeated, but --channel may,
    // and its second value is checked like the first.
    const Case cases[] = {
        {{}, "INPUT is required"},
        {{"--bogus", x}, "unknown option --bogus"},
        {{"--bogus"}, "unknown option --bogus"},
        {{x, "out.txt", "more.txt"}, "unexpected argument 'more.txt'"},
        {{"--all", x, "-"}, "--all writes a file for each ringtone, not standard output"},
        {{"--all", "-"}, "--all writes a file for each ringtone, not standard output"},
        {{"--from", "wav", x}, "--from: 'wav' is not one of rtttl, mml, midi, music"},
        {{x, "--from"}, "--from needs a value"},
        {{"--tempo", "0", x}, "--tempo: 0 is not in 1 to 1000"},
        {{"--tempo", "1000.5", x}, "--tempo: 1000.5 is not in 1 to 1000"},
        {{"--tempo", "nan", x}, "--tempo: 'nan' is not a number"},
        {{"--tempo", "inf", x}, "--tempo: inf is not in 1 to 1000"},
        {{"--tempo", "-inf", x}, "--tempo: -inf is not in 1 to 1000"},
        {{"--tempo", "1e999", x}, "--tempo: 1e999 is not in 1 to 1000"},
        {{"--tempo", "fast", x}, "--tempo: 'fast' is not a number"},
        {{"--tempo", "50", "--tempo", "60", x}, "--tempo may be given only once"},
        {{"--transpose", "49", x}, "--transpose: 49 is not in -48 to 48"},
        {{"--transpose", "nan", x}, "--transpose: 'nan' is not a whole number"},
        {{"--transpose", "inf", x}, "--transpose: 'inf' is not a whole number"},
        {{"--transpose", "1.5", x}, "--transpose: '1.5' is not a whole number"},
        {{"--track", "0", x}, "--track: 0 is not in 1 to 65535"},
        {{"--track", "65536", x}, "--track: 65536 is not in 1 to 65535"},
        {{"--track", "1e999", x}, "--track: '1e999' is not a whole number"},
        {{"--track", "nan", x}, "--track: 'nan' is not a whole number"},
        {{"--channel", "17", x}, "--channel: 17 is not in 1 to 16"},
        {{"--channel", "-inf", x}, "--channel: '-inf' is not a whole number"},
        {{"--channel", "1", "--channel", "0", x}, "--channel: 0 is not in 1 to 16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), 2) << c.says;
        EXPECT_EQ(err_.str(), "pctune-import: " + c.says + "\nTry 'pctune-import --help'.\n");
        EXPECT_EQ(out_.str(), "");
    }
    // No usage error got as far as writing an output, not even where out.txt was named.
    EXPECT_EQ(files(), std::set<std::string>{"x.rtttl"});
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out_.str().find("Usage: pctune-import [OPTIONS] INPUT [OUTPUT]"), std::string::npos) << out_.str();
    EXPECT_TRUE(fits_80_columns(out_.str())) << out_.str();
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out_.str(), "pctune-import 1.0.0\n");
}

// A choice of MIDI tracks and channels that leaves nothing to play says
// what the file has.
TEST_F(Command, AChoiceOfTracksOrChannelsTheFileLacksSaysWhatItHas) {
    using import_test::note_off;
    using import_test::note_on;
    // Track 1 of tempo alone; tracks 2, 3 and 4 on channels 1, 2 and 10.
    write("four.mid", import_test::midi_file({{import_test::tempo(0, 500000)},
                                              {note_on(0, 1, 60), note_off(96, 1, 60)},
                                              {note_on(0, 2, 72), note_off(96, 2, 72)},
                                              {note_on(0, 10, 36), note_off(96, 10, 36)}}));
    write("one.mid", import_test::midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}}));
    // The same bytes as one.mid under an extension that tells no kind, which brings "(read as
    // MIDI)" into the message.
    write("one.data", import_test::midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}}));
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // A track number past the last is answered with the tracks there are; a track that exists but
    // is silent, with those that have notes. When both options are given, channels are looked up
    // within the chosen tracks: channel 2 has notes in four.mid, but in track 2 only channel 1
    // does.
    const Case cases[] = {
        {{"--track", "9", "four.mid"}, "four.mid: no track 9: the file has tracks 1 to 4"},
        {{"--track", "2", "--track", "5", "four.mid"}, "four.mid: no track 5: the file has tracks 1 to 4"},
        {{"--track", "2", "one.mid"}, "one.mid: no track 2: the file has track 1 only"},
        {{"--channel", "5", "four.mid"}, "four.mid: no notes on channel 5 (channels with notes: 1, 2, 10)"},
        {{"--channel", "1", "--channel", "5", "four.mid"},
         "four.mid: no notes on channel 5 (channels with notes: 1, 2, 10)"},
        {{"--track", "2", "--channel", "2", "four.mid"},
         "four.mid: no notes on channel 2 in track 2 (channels with notes there: 1)"},
        {{"--track", "1", "four.mid"}, "four.mid: no notes in track 1 (tracks with notes: 2, 3, 4)"},
        {{"--track", "1", "--channel", "1", "four.mid"},
         "four.mid: no notes on channel 1 in track 1 (no channel has notes there)"},
        {{"--channel", "3", "one.data"}, "one.data: (read as MIDI) no notes on channel 3 (channels with notes: 1)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // The table gives bare file names, since the directory is known only at run time; the last
        // argument is turned into a full path here.
        arguments.back() = path(arguments.back());
        arguments.push_back("-");
        EXPECT_EQ(run(arguments), 1) << c.says;
        EXPECT_EQ(err_.str(), directory_.string() + "/" + c.says + "\n");
        EXPECT_EQ(out_.str(), "");
    }
    // A track without notes among others that have them is no fault.
    EXPECT_EQ(run({"--track", "1", "--track", "2", path("four.mid"), "-"}), 0) << err_.str();
    // Track 1 adds nothing, so the tune is track 2's note alone.
    EXPECT_EQ(out_.str(), music_file({"Do2 = 4554"}, {"P,Do2*9"}));
}

// The reason is the system's own text for a missing file, and the status is 1, as for other input
// trouble, not the 2 of bad usage.
TEST_F(Command, AMissingInputIsReported) {
    EXPECT_EQ(run({path("none.rtttl")}), 1);
    EXPECT_EQ(err_.str(), "pctune-import: " + path("none.rtttl") + ": No such file or directory\n");
}

}  // namespace

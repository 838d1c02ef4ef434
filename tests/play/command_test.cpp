// pctune-play as a user runs it: its options, its exit statuses, and the
// sound files it writes, read back with libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/play_command.h"
#include "play/sound_render.h"
#include "support/help_text.h"
#include "tune/tune_run.h"
#include "tune_files.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in directory with a shell command line's arguments,
// its standard output to a file or, with a shell's "| command", a pipe.
Result run_play(const fs::path& directory, const std::string& arguments, const std::string& output = "> ../play.out") {
    // The status is written inside the braces, so it is that of pctune-play even when the output
    // goes on to a pipe. What the run prints lands beside the working directory, not in it, so a
    // listing of that directory shows only what the program itself left. The arguments are not
    // quoted and the shell splits them into words.
    std::string command = "cd '" + directory.string() + "' && { '" PCTUNE_PLAY_BINARY "' " + arguments +
                          " 2> ../play.err < /dev/null; echo $? > ../play.status; } " + output;
    // This returns after the whole command line has finished, so the files read below are
    // complete.
    std::system(command.c_str());
    Result result;
    // If the shell could not enter the directory there is no status file, and std::stoi throws on
    // the empty text instead of passing off a wrong status.
    result.status = std::stoi(slurp(directory.parent_path() / "play.status"));
    // With a pipe in place of the redirection no play.out is made, and the output counts as empty.
    result.out = fs::exists(directory.parent_path() / "play.out") ? slurp(directory.parent_path() / "play.out") : "";
    result.err = slurp(directory.parent_path() / "play.err");
    return result;
}

// A directory for a run, with the tune in it, and room beside it for
// what the run prints.
class Workspace {
public:
    explicit Workspace(const std::string& tune) : tune_(tune, "tune.txt") {
        fs::create_directory(tune_.directory() / "work");
        // The tune moves into the inner directory, leaving the outer one for the output, error and
        // status files.
        fs::rename(tune_.path(), work() / "tune.txt");
    }
    fs::path work() const { return tune_.directory() / "work"; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TuneFile tune_;
};

// Seven tokens at one tick each, with silence from P at both ends and in the middle; the length
// check further down relies on the seven.
const std::string good_tune = dos_lines({"var:", "A=1355", "P=0", "music:", "P,A,A,P,2000,2000,P"});
const std::string broken_tune = dos_lines({"var:", "A=1355", "music:", "A,A", "A,B"});

std::vector<std::int16_t> expected_samples(const std::string& content, int rate) {
    TuneFile file(content);
    MemorySink sink;
    play::SoundRender render(rate, sink);
    tune::TuneOutcome outcome = tune::TuneRun(file.path(), &render).run();
    render.finish(outcome.end_clocks);
    return sink.samples();
}

struct ReadBack {
    // Zeroed because sf_open() expects the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

ReadBack read_sound(const fs::path& file) {
    ReadBack back;
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &back.info);
    EXPECT_NE(sound, nullptr) << file << ": " << sf_strerror(nullptr);
    if (sound == nullptr) return back;
    // Read to the end: a stream's header need not say how long it is.
    std::int16_t block[4096];
    for (sf_count_t count; (count = sf_read_short(sound, block, 4096)) > 0;) {
        back.samples.insert(back.samples.end(), block, block + count);
    }
    sf_close(sound);
    return back;
}

// Usage errors are status 2, files that cannot be read or written status 1:
// either way a clear line, and no output file, not even in part.
TEST(PlayCommand, ErrorsSayWhatIsWrongAndWriteNothing) {
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"", 2, "MUSIC-FILE is required"},
        {"--loud tune.txt", 2, "--loud"},
        {"--check tune.txt other.txt", 1, "other.txt: No such file or directory"},
        {"-o out.wav --rate 7999 tune.txt", 2, "7999"},
        {"-o out.wav --rate 192001 tune.txt", 2, "192001"},
        {"--rate 44100 tune.txt", 2, "--rate"},
        {"--check -o out.wav tune.txt", 2, "--check"},
        {"-o out.nosuchformat tune.txt", 2, "extensions known are wav, flac, ogg, opus, mp3, oga, aif, aiff, au"},
        {"-o out tune.txt", 2, "cannot tell a sound format"},
        {"-o '' tune.txt", 2, "--output: an empty name names no file"},
        {"-o out.wav missing.txt", 1, "missing.txt: No such file or directory"},
        {"--check missing.txt", 1, "missing.txt: No such file or directory"},
        {"-o out.wav .", 1, ".: is a directory"},
        {"-o out.wav /dev/null", 1, "/dev/null: not a regular file"},
        {"-o no/such/directory/out.wav tune.txt", 1, "cannot write no/such/directory/out.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Workspace space(good_tune);
        Result result = run_play(space.work(), c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.err.starts_with("pctune-play: ")) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // One line; a usage error of the parser also points at --help.
        EXPECT_GE(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), c.status) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(space.entries(), std::vector<std::string>{"tune.txt"});
    }
}

// The entry point as main calls it: a usage error is what is wrong and a
// pointer to the help, and the help fits a terminal of 80 columns.
TEST(PlayCommand, UsageErrorsPointAtTheHelp) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{}, "MUSIC-FILE is required"},
        {{"--loud", "tune.txt"}, "unknown option --loud"},
        {{"--rate", "44100", "tune.txt"}, "--rate requires --output"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "pctune-play");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(play::run_command(arguments, out, err), 2);
        EXPECT_EQ(err.str(), std::string("pctune-play: ") + c.says + "\nTry 'pctune-play --help'.\n");
        EXPECT_EQ(out.str(), "");
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(play::run_command({"pctune-play", "--help"}, out, err), 0);
    EXPECT_TRUE(fits_80_columns(out.str())) << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST(PlayCommand, HelpAndVersion) {
    Workspace space(good_tune);
    Result help = run_play(space.work(), "--help");
    EXPECT_EQ(help.status, 0);
    // Only these parts are looked for, so the rest of the help text can change freely.
    for (const char* part : {"Usage: pctune-play [OPTIONS] MUSIC-FILE", "-o,--output FILE", "--rate HZ", "--check"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    Result version = run_play(space.work(), "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pctune-play 1.0.0\n");
}

TEST(PlayCommand, CheckIsSilentForAGoodFileAndPointsAtABadOne) {
    Workspace space(broken_tune);
    Result bad = run_play(space.work(), "--check tune.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "tune.txt:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n");

    // A tune from the project's own collection, copied in under the name the command line uses.
    Workspace medley(slurp(fs::path(PCTUNE_TUNES_DIR) / "medley.txt"));
    Result good = run_play(medley.work(), "--check tune.txt");
    EXPECT_EQ(good.status, 0);
    // Joined, so a single comparison shows that both streams stayed empty.
    EXPECT_EQ(good.out + good.err, "");
}

TEST(PlayCommand, SoundFilesHoldTheRenderedSamplesAtTheirRate) {
    struct Case {
        const char* name;
        int rate;
        int major;
        bool exact;
    };
    const Case cases[] = {
        {"out.wav", 48000, SF_FORMAT_WAV, true},   {"out.WAV", 8000, SF_FORMAT_WAV, true},
        {"out.flac", 44100, SF_FORMAT_FLAC, true}, {"out.ogg", 48000, SF_FORMAT_OGG, false},
        {"out.aiff", 96000, SF_FORMAT_AIFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace space(good_tune);
        Result result =
            run_play(space.work(), std::string("-o ") + c.name + " --rate " + std::to_string(c.rate) + " tune.txt");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_EQ(space.entries(), (std::vector<std::string>{c.name, "tune.txt"})) << "no temporary file is left";
        ReadBack back = read_sound(space.work() / c.name);
        EXPECT_EQ(back.info.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(back.info.samplerate, c.rate);
        EXPECT_EQ(back.info.channels, 1);
        std::vector<std::int16_t> expected = expected_samples(good_tune, c.rate);
        // Seven ticks and the last step's settling.
        EXPECT_EQ(expected.size(),
                  static_cast<std::size_t>(play::SoundRender::total_samples(c.rate, std::uint64_t{7} * 65536)));
        if (c.exact) {
            EXPECT_EQ(back.samples, expected);
        } else {
            // A lossy codec keeps the length and, closely, the wave.
            ASSERT_EQ(back.samples.size(), expected.size());
            double error = 0, level = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                error += std::pow(back.samples[i] - expected[i], 2);
                level += std::pow(expected[i], 2);
            }
            EXPECT_LT(std::sqrt(error / level), 0.1);
        }
    }
}

TEST(PlayCommand, StandardOutputTakesAStreamedWavThroughAPipe) {
    Workspace space(good_tune);
    // A pipe cannot be rewound, so the header's length cannot be filled in after the samples have
    // gone out.
    Result result = run_play(space.work(), "-o - --rate 22050 tune.txt", "| cat > piped.wav");
    ASSERT_EQ(result.status, 0) << result.err;
    ReadBack back = read_sound(space.work() / "piped.wav");
    EXPECT_EQ(back.info.samplerate, 22050);
    EXPECT_EQ(back.samples, expected_samples(good_tune, 22050));
    // A 44-byte header and two bytes for each 16-bit sample, with nothing after them.
    EXPECT_EQ(fs::file_size(space.work() / "piped.wav"), 44 + 2 * back.samples.size())
        << "the header's length is right";
}

// The sound goes out in large blocks: a tune of many of them, at a rate
// whose ticks end inside samples, comes out whole and in order, into a
// file and onto standard output alike.
TEST(PlayCommand, ALongTuneComesOutWholeThroughEveryBlock) {
    const std::string tune = slurp(fs::path(PCTUNE_TUNES_DIR) / "elka.txt");
    Workspace space(tune);
    std::vector<std::int16_t> expected = expected_samples(tune, 44100);
    ASSERT_GT(expected.size(), 10u * 32768u);
    ASSERT_EQ(run_play(space.work(), "-o long.wav --rate 44100 tune.txt").status, 0);
    EXPECT_EQ(read_sound(space.work() / "long.wav").samples, expected);
    ASSERT_EQ(run_play(space.work(), "-o - --rate 44100 tune.txt", "| cat > piped.wav").status, 0);
    EXPECT_EQ(read_sound(space.work() / "piped.wav").samples, expected);
}

TEST(PlayCommand, ATuneThePlayerStopsOnIsWrittenUpToThereAndStatusOne) {
    Workspace space(broken_tune);
    // No --rate is given, so the comparison with samples rendered at 48000 also fixes the default
    // rate.
    Result result = run_play(space.work(), "-o out.wav tune.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tune.txt:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n");
    ReadBack back = read_sound(space.work() / "out.wav");
    // A, A and A sounded: three ticks, then the speaker is off.
    EXPECT_EQ(back.samples, expected_samples(dos_lines({"var:", "A=1355", "music:", "A,A,A"}), 48000));
}

// The list of formats is the library's own: each name once, and those it
// writes through codecs of its own (mp3, opus) too.
TEST(PlayCommand, TheFormatsNamedAreTheOnesWritten) {
    Workspace space(good_tune);
    Result result = run_play(space.work(), "-o out.nosuchformat tune.txt");
    const std::string line = result.err.substr(0, result.err.find('\n'));
    const std::string list = line.substr(line.find("known are ") + 10);
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = std::min(list.find(", ", start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
        Workspace each(good_tune);
        EXPECT_EQ(run_play(each.work(), "-o out." + name + " tune.txt").status, 0);
        EXPECT_TRUE(fs::exists(each.work() / ("out." + name)));
    }
    for (const char* name : {"mp3", "opus", "mat"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

// However the output names the music file, it is refused before anything
// is written, and the music file stays as it was.
TEST(PlayCommand, AnOutputThatIsTheMusicFileIsRefused) {
    struct Case {
        const char* setup;  // shell commands run in the workspace first
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"mv tune.txt song.wav", "-o song.wav song.wav", "song.wav: would overwrite the music file"},
        {"mv tune.txt x.au", "-o ./x.au x.au", "./x.au: would overwrite the music file"},
        {"mv tune.txt x.au", "-o ../work/x.au x.au", "../work/x.au: would overwrite the music file"},
        {"mv tune.txt real.au && ln -s real.au link.au", "-o real.au link.au", "real.au: would overwrite"},
        {"mv tune.txt real.au && ln -s real.au link.au", "-o link.au real.au", "link.au: would overwrite"},
        {"mv tune.txt real.au && ln -s real.au a.au && ln -s a.au b.au", "-o b.au real.au", "b.au: would overwrite"},
        {"mv tune.txt real.au && ln real.au hard.au", "-o hard.au real.au", "hard.au: would overwrite"},
        {"mv tune.txt out.wav", "-o - out.wav >> out.wav", "standard output is the music file out.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Workspace space(good_tune);
        ASSERT_EQ(std::system(("cd '" + space.work().string() + "' && " + c.setup).c_str()), 0);
        std::vector<std::string> before = space.entries();
        Result result = run_play(space.work(), c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.find("pctune-play: "), 0u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(space.entries(), before);
        for (const std::string& entry : before) {
            if (!fs::is_symlink(space.work() / entry)) {
                EXPECT_EQ(slurp(space.work() / entry), good_tune) << entry;
            }
        }
    }
}

// A file refused before its first tick has nothing to write: an existing
// output stays, a new one is not made, standard output gets nothing.
TEST(PlayCommand, NothingSoundedWritesNothing) {
    const std::string refused_at_loading = dos_lines({"var", "A=1355", "music:", "A"});
    const std::string refused_at_first_token = dos_lines({"var:", "A=1355", "music:", "B,A"});
    for (const std::string& tune : {refused_at_loading, refused_at_first_token}) {
        Workspace space(tune);
        std::ofstream(space.work() / "keep.wav") << "kept";
        Result kept = run_play(space.work(), "-o keep.wav tune.txt");
        EXPECT_EQ(kept.status, 1);
        EXPECT_NE(kept.err.find("tune.txt:"), std::string::npos) << kept.err;
        EXPECT_EQ(slurp(space.work() / "keep.wav"), "kept");
        EXPECT_EQ(run_play(space.work(), "-o new.flac tune.txt").status, 1);
        Result piped = run_play(space.work(), "-o - tune.txt", "| cat > piped.wav");
        EXPECT_EQ(piped.status, 1);
        EXPECT_EQ(slurp(space.work() / "piped.wav"), "");
        EXPECT_EQ(space.entries(), (std::vector<std::string>{"keep.wav", "piped.wav", "tune.txt"}));
    }
}

// Through a link the file it points to is replaced, in its own folder,
// with its permissions; the link stays a link. A link that leads nowhere
// yet gets its file made, as a shell's redirection makes it.
TEST(PlayCommand, ALinkKeepsPointingAtTheFileWritten) {
    Workspace space(good_tune);
    fs::create_directory(space.work() / "takes");
    std::ofstream(space.work() / "takes" / "real.wav") << "old";
    fs::permissions(space.work() / "takes" / "real.wav", fs::perms(0640));
    fs::create_symlink("takes/real.wav", space.work() / "link.wav");
    fs::create_symlink("takes/new.wav", space.work() / "dangling.wav");
    ASSERT_EQ(run_play(space.work(), "-o link.wav tune.txt").status, 0);
    ASSERT_EQ(run_play(space.work(), "-o dangling.wav tune.txt").status, 0);
    EXPECT_TRUE(fs::is_symlink(space.work() / "link.wav"));
    EXPECT_TRUE(fs::is_symlink(space.work() / "dangling.wav"));
    EXPECT_EQ(read_sound(space.work() / "takes" / "real.wav").samples, expected_samples(good_tune, 48000));
    EXPECT_EQ(read_sound(space.work() / "takes" / "new.wav").samples, expected_samples(good_tune, 48000));
    EXPECT_EQ(fs::status(space.work() / "takes" / "real.wav").permissions(), fs::perms(0640));
    EXPECT_EQ(space.entries(), (std::vector<std::string>{"dangling.wav", "link.wav", "takes", "tune.txt"}));
    std::vector<std::string> taken;
    for (const auto& entry : fs::directory_iterator(space.work() / "takes")) {
        taken.push_back(entry.path().filename().string());
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"new.wav", "real.wav"})) << "no temporary file is left";
}

// A FIFO and a character device are written into as they are: a FIFO's
// reader gets what standard output would (WAV without an extension), no
// file is made beside it; a format that must go back to its start is
// refused before anything is written.
TEST(PlayCommand, AFifoOrADeviceIsWrittenInto) {
    Workspace space(good_tune);
    Result piped = run_play(space.work(), "-o - tune.txt", "| cat > piped.wav");
    ASSERT_EQ(piped.status, 0);
    for (const char* name : {"fifo", "fifo.wav", "fifo.flac"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::mkfifo((space.work() / name).c_str(), 0600), 0);
        // The reader first, as a player would be; it notes when it is done.
        std::string reader =
            "cd '" + space.work().string() + "' && { cat " + name + " > read.out; touch read.done; } &";
        ASSERT_EQ(std::system(reader.c_str()), 0);
        Result result = run_play(space.work(), std::string("-o ") + name + " tune.txt");
        for (int i = 0; i < 1000 && !fs::exists(space.work() / "read.done"); ++i) ::usleep(10000);
        ASSERT_TRUE(fs::exists(space.work() / "read.done"));
        fs::remove(space.work() / "read.done");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        if (std::string(name) == "fifo.flac") {
            EXPECT_EQ(read_sound(space.work() / "read.out").samples, expected_samples(good_tune, 48000));
        } else {
            EXPECT_EQ(slurp(space.work() / "read.out"), slurp(space.work() / "piped.wav"));
        }
        EXPECT_TRUE(fs::is_fifo(space.work() / name));
        fs::remove(space.work() / name);
    }
    ASSERT_EQ(::mkfifo((space.work() / "fifo.aiff").c_str(), 0600), 0);
    Result aiff = run_play(space.work(), "-o fifo.aiff tune.txt");
    EXPECT_EQ(aiff.status, 2);
    EXPECT_NE(aiff.err.find("fifo.aiff: a FIFO or a device takes only a format written from start to end"),
              std::string::npos)
        << aiff.err;

    EXPECT_EQ(run_play(space.work(), "-o /dev/null tune.txt").status, 0);
    if (::access("/dev/full", W_OK) == 0) {
        Result full = run_play(space.work(), "-o /dev/full tune.txt");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "pctune-play: cannot write the sound to /dev/full: No space left on device\n");
    }
    EXPECT_EQ(space.entries(), (std::vector<std::string>{"fifo.aiff", "piped.wav", "read.out", "tune.txt"}));
}

// Each usage error and each refusal of a list, said exactly: what is wrong
// first (an unknown option before what the line lacks), a value that is no
// number as such, and nothing written.
TEST(PlayCommand, MessagesAreExact) {
    struct Case {
        const char* arguments;
        int status;
        const char* err;  // without "pctune-play: "; a usage error also points at the help
    };
    const Case cases[] = {
        {"--bogus", 2, "unknown option --bogus"},
        {"--bogus=3 tune.txt", 2, "unknown option --bogus"},
        {"-x --rate 44100 tune.txt", 2, "unknown option -x"},
        {"", 2, "MUSIC-FILE is required"},
        {"-o out.wav --rate abc tune.txt", 2, "--rate: 'abc' is not a whole number"},
        {"-o out.wav --rate 7999 tune.txt", 2, "--rate: 7999 is not in 8000 to 192000"},
        {"-o out.wav --rate 99999999999999999999 tune.txt", 2, "--rate: 99999999999999999999 is not in 8000 to 192000"},
        {"--volume 101 tune.txt", 2, "--volume: 101 is not in 0 to 100"},
        {"--volume loud tune.txt", 2, "--volume: 'loud' is not a whole number"},
        {"--repeat -1 tune.txt", 2, "--repeat: -1 is not in 0 to 1000000"},
        {"--repeat 2x tune.txt", 2, "--repeat: '2x' is not a whole number"},
        {"--start 1:7 tune.txt", 2, "--start: '1:7' is not a time (m:ss or seconds, up to a day)"},
        {"--length -1 tune.txt", 2, "--length: '-1' is not a time (m:ss or seconds, up to a day)"},
        {"--repeat 0 -o out.wav tune.txt", 2, "--repeat 0 plays without end: only when playing"},
        {"--format csv tune.txt", 2, "--format requires --notes"},
        {"--notes --format xml tune.txt", 2, "--format: 'xml' is not one of text, csv"},
        {"--notes -o out.wav tune.txt", 2, "--output excludes --notes"},
        {"- tune.txt -", 2, "- is named twice; standard input can be read only once"},
        {"-o . tune.txt ./tune.txt", 2, "tune.txt and ./tune.txt would both be written to ./tune.wav"},
        {"--check tune.txt missing.txt /dev/null", 1,
         "missing.txt: No such file or directory\n"
         "pctune-play: /dev/null: not a regular file or a pipe (pctune reads music files)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Workspace space(good_tune);
        Result result = run_play(space.work(), c.arguments);
        EXPECT_EQ(result.status, c.status);
        std::string expected = std::string("pctune-play: ") + c.err + "\n";
        if (c.status == 2) expected += "Try 'pctune-play --help'.\n";
        EXPECT_EQ(result.err, expected);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(space.entries(), std::vector<std::string>{"tune.txt"});
    }
}

TEST(PlayCommand, TheHelpListsTheExitStatuses) {
    Workspace space(good_tune);
    Result help = run_play(space.work(), "--help");
    std::string text = help.out;
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("Exit status: 0 done (or stopped by a key), 1 a file that cannot be played or written, or a "
                        "sound device that cannot be opened or fails, 2 bad usage, 70 an internal error, 128+N "
                        "ended by signal N."),
              std::string::npos)
        << help.out;
    for (const char* option : {"-q,--quiet", "--repeat N", "--volume PERCENT", "--start TIME", "--length TIME",
                               "--notes", "--format text|csv", "MUSIC-FILE..."}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

const std::string other_tune = dos_lines({"var:", "B=3000", "music:", "B,0,B,B"});

std::vector<std::int16_t> joined(std::initializer_list<std::vector<std::int16_t>> parts) {
    std::vector<std::int16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Several files, one of them through a pipe, make one stream: one header,
// the tunes one after another, each as it is rendered alone.
TEST(PlayCommand, SeveralFilesAndAPipeMakeOneStream) {
    Workspace space(good_tune);
    std::ofstream(space.work() / "other.txt", std::ios::binary) << other_tune;
    // Standard input a pipe, standard output another.
    std::string command = "cd '" + space.work().string() +
                          "' && cat other.txt | '" PCTUNE_PLAY_BINARY
                          "' -o - --rate 22050 tune.txt - other.txt 2> ../all.err | cat > all.wav";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(space.work().parent_path() / "all.err");
    EXPECT_EQ(slurp(space.work().parent_path() / "all.err"), "");
    std::vector<std::int16_t> good = expected_samples(good_tune, 22050);
    std::vector<std::int16_t> other = expected_samples(other_tune, 22050);
    ReadBack back = read_sound(space.work() / "all.wav");
    EXPECT_EQ(back.samples, joined({good, other, other}));
    EXPECT_EQ(fs::file_size(space.work() / "all.wav"), 44 + 2 * back.samples.size()) << "one header, of the whole";
    // Into a file: the same sound.
    command = "cd '" + space.work().string() +
              "' && cat other.txt | '" PCTUNE_PLAY_BINARY "' -o all2.wav --rate 22050 tune.txt - other.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_sound(space.work() / "all2.wav").samples, joined({good, other, other}));
}

// -o FOLDER writes FOLDER/NAME.wav for each, NAME the file's name without
// its extension, "stdin" for standard input; a file refused is said and
// the others are written.
TEST(PlayCommand, AFolderTakesAFileForEachTune) {
    Workspace space(good_tune);
    std::ofstream(space.work() / "other.txt", std::ios::binary) << other_tune;
    std::ofstream(space.work() / "bad.txt", std::ios::binary) << dos_lines({"var", "music:", "A"});
    fs::create_directory(space.work() / "out");
    std::string command = "cd '" + space.work().string() +
                          "' && cat other.txt | '" PCTUNE_PLAY_BINARY "' -o out tune.txt bad.txt - 2> ../folder.err";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(space.work().parent_path() / "folder.err"),
              "bad.txt:1:1: the first line must be \"var:\" (pctune: «Ошибка в формате файла.»)\n");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(space.work() / "out")) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"stdin.wav", "tune.wav"}));
    EXPECT_EQ(read_sound(space.work() / "out" / "tune.wav").samples, expected_samples(good_tune, 48000));
    EXPECT_EQ(read_sound(space.work() / "out" / "stdin.wav").samples, expected_samples(other_tune, 48000));
}

// --check says a line for each refused file, in order, and nothing of the
// good ones; a FIFO is read whole first, as standard input is.
TEST(PlayCommand, CheckSaysALineForEachRefusedFile) {
    Workspace space(good_tune);
    std::ofstream(space.work() / "bad.txt", std::ios::binary) << broken_tune;
    ASSERT_EQ(::mkfifo((space.work() / "in.fifo").c_str(), 0600), 0);
    std::string writer = "cd '" + space.work().string() + "' && { cat bad.txt > in.fifo; } &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    Result result = run_play(space.work(), "--check bad.txt tune.txt in.fifo");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "bad.txt:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n"
              "in.fifo:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n");
    EXPECT_EQ(run_play(space.work(), "--check tune.txt tune.txt").status, 0);
}

// What comes through a pipe is held in memory only up to 64 MiB.
TEST(PlayCommand, APipeOfMoreThanAMusicFileIsRefused) {
    Workspace space(good_tune);
    std::string command = "cd '" + space.work().string() +
                          "' && head -c 67108865 /dev/zero | '" PCTUNE_PLAY_BINARY "' --check - 2> ../big.err";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    EXPECT_EQ(slurp(space.work().parent_path() / "big.err"),
              "pctune-play: -: more than 64 MiB came through the pipe, far more than any music file; not played\n");
    // 64 MiB itself is still read: a tune of one empty line more than
    // pctune takes, refused as a file of it would be.
    command = "cd '" + space.work().string() +
              "' && head -c 67108864 /dev/zero | '" PCTUNE_PLAY_BINARY "' --check - 2> ../big.err";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    EXPECT_TRUE(slurp(space.work().parent_path() / "big.err").starts_with("-:1:")) << "read, then refused";
}

std::vector<std::int16_t> written_samples(const Workspace& space, const std::string& options) {
    fs::remove(space.work() / "part.wav");
    Result result = run_play(space.work(), "-o part.wav " + options + " tune.txt");
    EXPECT_EQ(result.status, 0) << options << ": " << result.err;
    return read_sound(space.work() / "part.wav").samples;
}

// The loudness scales the wave and nothing else: the same length, the
// same edges.
TEST(PlayCommand, VolumeScalesTheSound) {
    Workspace space(good_tune);
    std::vector<std::int16_t> full = expected_samples(good_tune, 48000);
    EXPECT_EQ(written_samples(space, "--volume 100"), full);
    std::vector<std::int16_t> half = written_samples(space, "--volume 50");
    ASSERT_EQ(half.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) ASSERT_LE(std::abs(half[i] * 2 - full[i]), 2) << i;
    std::vector<std::int16_t> none = written_samples(space, "--volume 0");
    EXPECT_EQ(none, std::vector<std::int16_t>(full.size(), 0));
}

// A part begins and ends at ticks, whatever the time given: its samples
// are the whole tune's from the first tick's sample to the last one's.
TEST(PlayCommand, StartAndLengthCutTheTuneAtTicks) {
    Workspace space(good_tune);
    std::vector<std::int16_t> full = expected_samples(good_tune, 44100);
    auto at = [](std::uint64_t tick) {
        return static_cast<std::size_t>(play::SoundRender::sample_at(44100, tick * 65536));
    };
    auto slice = [&](std::size_t from, std::size_t to) {
        return std::vector<std::int16_t>(full.begin() + static_cast<std::ptrdiff_t>(from),
                                         full.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // 0.11 s is 2.003 ticks, 0.16 s 2.9; 0:00.11 is the same moment.
    EXPECT_EQ(written_samples(space, "--rate 44100 --start 0.11 --length 0.16"), slice(at(2), at(5)));
    EXPECT_EQ(written_samples(space, "--rate 44100 --start 0:00.11 --length 3"), slice(at(2), full.size()))
        << "a length past the end ends with the tune";
    EXPECT_EQ(written_samples(space, "--rate 44100 --start 0.2"), slice(at(4), full.size()));
    EXPECT_EQ(written_samples(space, "--rate 44100 --length 0.055"), slice(0, at(1)));
    EXPECT_EQ(written_samples(space, "--rate 44100 --start 1:00"), std::vector<std::int16_t>{});
}

// The list again and again, into a file; played, it ends on its own.
TEST(PlayCommand, RepeatPlaysTheListAgain) {
    Workspace space(good_tune);
    std::ofstream(space.work() / "other.txt", std::ios::binary) << other_tune;
    Result result = run_play(space.work(), "-o twice.wav --repeat 2 tune.txt other.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::int16_t> good = expected_samples(good_tune, 48000);
    std::vector<std::int16_t> other = expected_samples(other_tune, 48000);
    EXPECT_EQ(read_sound(space.work() / "twice.wav").samples, joined({good, other, good, other}));
    std::ofstream(space.work() / "bad.txt", std::ios::binary) << broken_tune;
    Result played = run_play(space.work(), "-D null -q --repeat 2 tune.txt bad.txt");
    EXPECT_EQ(played.status, 1);
    EXPECT_EQ(played.err, "bad.txt:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n") << "said once";
}

}  // namespace

// pctune-play as a user runs it: its options, its exit statuses, and the
// sound files it writes, read back with libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>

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

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in directory with a shell command line's arguments,
// its standard output to a file or, with a shell's "| command", a pipe.
Result run_play(const fs::path& directory, const std::string& arguments, const std::string& output = "> ../play.out") {
    std::string command = "cd '" + directory.string() + "' && { '" PCTUNE_PLAY_BINARY "' " + arguments +
                          " 2> ../play.err < /dev/null; echo $? > ../play.status; } " + output;
    std::system(command.c_str());
    Result result;
    result.status = std::stoi(slurp(directory.parent_path() / "play.status"));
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
        fs::rename(tune_.path(), work() / "tune.txt");
    }
    fs::path work() const { return tune_.directory() / "work"; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TuneFile tune_;
};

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
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

ReadBack read_sound(const fs::path& file) {
    ReadBack back;
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &back.info);
    EXPECT_NE(sound, nullptr) << file << ": " << sf_strerror(nullptr);
    if (sound == nullptr) return back;
    back.samples.resize(static_cast<std::size_t>(back.info.frames));
    sf_read_short(sound, back.samples.data(), back.info.frames);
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
        {"tune.txt other.txt", 2, "other.txt"},
        {"-o out.wav --rate 7999 tune.txt", 2, "7999"},
        {"-o out.wav --rate 192001 tune.txt", 2, "192001"},
        {"--rate 44100 tune.txt", 2, "--rate"},
        {"--check -o out.wav tune.txt", 2, "--check"},
        {"-o out.nosuchformat tune.txt", 2, "extensions known are wav, flac, ogg"},
        {"-o out tune.txt", 2, "cannot tell a sound format"},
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

    Workspace medley(slurp(fs::path(PCTUNE_TUNES_DIR) / "medley.txt"));
    Result good = run_play(medley.work(), "--check tune.txt");
    EXPECT_EQ(good.status, 0);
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
        EXPECT_EQ(expected.size(), static_cast<std::size_t>(play::SoundRender::total_samples(c.rate, 7 * 65536)));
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
    Result result = run_play(space.work(), "-o - --rate 22050 tune.txt", "| cat > piped.wav");
    ASSERT_EQ(result.status, 0) << result.err;
    ReadBack back = read_sound(space.work() / "piped.wav");
    EXPECT_EQ(back.info.samplerate, 22050);
    EXPECT_EQ(back.samples, expected_samples(good_tune, 22050));
    EXPECT_EQ(fs::file_size(space.work() / "piped.wav"), 44 + 2 * back.samples.size())
        << "the header's length is right";
}

TEST(PlayCommand, ATuneThePlayerStopsOnIsWrittenUpToThereAndStatusOne) {
    Workspace space(broken_tune);
    Result result = run_play(space.work(), "-o out.wav tune.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tune.txt:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n");
    ReadBack back = read_sound(space.work() / "out.wav");
    // A, A and A sounded: three ticks, then the speaker is off.
    EXPECT_EQ(back.samples, expected_samples(dos_lines({"var:", "A=1355", "music:", "A,A,A"}), 48000));
}

}  // namespace

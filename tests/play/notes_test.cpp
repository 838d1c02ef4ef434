// pctune-play --notes: a tune as a table, checked against one written out
// by hand from the file and the status' rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "play/play_command.h"
#include "tune_files.h"

namespace {

struct Listed {
    int status;
    std::string out;
    std::string err;
};

Listed list(const std::string& tune, const std::string& format = "") {
    TuneFile file(tune);
    std::vector<std::string> arguments{"pctune-play", "--notes"};
    if (!format.empty()) arguments.insert(arguments.end(), {"--format", format});
    arguments.push_back(file.path().string());
    std::ostringstream out;
    std::ostringstream err;
    int status = play::run_command(arguments, out, err);
    std::string errors = err.str();
    // The file's own name, which is the test's, said as FILE.
    for (std::size_t at; (at = errors.find(file.path().string())) != std::string::npos;) {
        errors.replace(at, file.path().string().size(), "FILE");
    }
    return {status, out.str(), errors};
}

// Spaces around tokens, repeats within a line, a name and a number, no
// sound below divisor 37, and the pauses 0 and 1.
const std::string small_tune = dos_lines({"var:", "A = 1355", "P=0", "music:", "P, A,A ,2000", "A,30,30", "1"});

TEST(Notes, ATokenARowRepeatsCollapsed) {
    Listed text = list(small_tune);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out,
              "  TICK  TIME       COUNT  TOKEN  DIVISOR  SOUND     NOTE  OCTAVE  LINE:COL\n"
              "     0  0:00.000       1  P            0  pause                   5:1\n"
              "     1  0:00.055       2  A         1355  881 Hz    ля         3  5:4\n"
              "     3  0:00.165       1  2000      2000  597 Hz                  5:9\n"
              "     4  0:00.220       1  A         1355  881 Hz    ля         3  6:1\n"
              "     5  0:00.275       2  30          30  no sound                6:3\n"
              "     7  0:00.384       1  1            1  pause                   7:1\n");
    Listed csv = list(small_tune, "csv");
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "tick,seconds,count,token,divisor,sound,hertz,note,octave,line,column\n"
              "0,0.000,1,P,0,pause,,,,5,1\n"
              "1,0.055,2,A,1355,tone,881,ля,3,5,4\n"
              "3,0.165,1,2000,2000,tone,597,,,5,9\n"
              "4,0.220,1,A,1355,tone,881,ля,3,6,1\n"
              "5,0.275,2,30,30,no sound,,,,6,3\n"
              "7,0.384,1,1,1,pause,,,,7,1\n");
}

// A tune the player stops on is listed up to there, then said as --check
// says it.
TEST(Notes, ATuneThePlayerStopsOnIsListedUpToThere) {
    Listed listed = list(dos_lines({"var:", "A=1355", "music:", "A,A", "A,B"}), "csv");
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out,
              "tick,seconds,count,token,divisor,sound,hertz,note,octave,line,column\n"
              "0,0.000,3,A,1355,tone,881,ля,3,4,1\n");
    EXPECT_EQ(listed.err, "FILE:5:3: no variable is named \"B\" (pctune: «Ошибка в команде.»)\n");
}

// Several files: as text, each table under its file's name; as CSV, one
// table whose rows name their file.
TEST(Notes, SeveralFilesAreListedInOrder) {
    TuneFile first(dos_lines({"var:", "music:", "0,0"}), "one.txt");
    TuneFile second(dos_lines({"var:", "music:", "1355"}), "two.txt");
    auto run = [&](const std::string& format) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(play::run_command(
                      {"pctune-play", "--notes", "--format", format, first.path().string(), second.path().string()},
                      out, err),
                  0);
        std::string text = out.str();
        for (const TuneFile* file : {&first, &second}) {
            const std::string name = file->path().string();
            for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
                text.replace(at, name.size(), file->path().filename().string());
            }
        }
        return text;
    };
    EXPECT_EQ(run("csv"),
              "file,tick,seconds,count,token,divisor,sound,hertz,note,octave,line,column\n"
              "one.txt,0,0.000,2,0,0,pause,,,,3,1\n"
              "two.txt,0,0.000,1,1355,1355,tone,881,ля,3,3,1\n");
    EXPECT_EQ(run("text"),
              "one.txt:\n"
              "  TICK  TIME       COUNT  TOKEN  DIVISOR  SOUND     NOTE  OCTAVE  LINE:COL\n"
              "     0  0:00.000       2  0            0  pause                   3:1\n"
              "\n"
              "two.txt:\n"
              "  TICK  TIME       COUNT  TOKEN  DIVISOR  SOUND     NOTE  OCTAVE  LINE:COL\n"
              "     0  0:00.000       1  1355      1355  881 Hz    ля         3  3:1\n");
}

}  // namespace

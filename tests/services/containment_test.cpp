/*
 * Tries file names that point out of a drive's directory and checks that none of them reads the
 * text kept beyond it, then checks that dots which stay inside still resolve. The constructor lays
 * out the tree: files holding the word secret outside, one holding the word inside within, and a
 * link leading out. The helper opens a name on channel 1 and turns the result into a string the
 * tests compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/failure.h"
#include "services/text_file_input.h"
#include "support/drive_fixture.h"

namespace {

// Whatever is typed at the file prompt, nothing outside the drive's
// directory is read: a file beside the directory holds the secret.
class Containment : public testing_support::DriveTest {
protected:
    Containment() {
        std::ofstream(outside() / "SECRET.TXT") << "secret\r\n";
        std::filesystem::create_directories(outside() / "d" / "SONGS");
        std::ofstream(outside() / "d" / "SONGS" / "SECRET.TXT") << "secret\r\n";
        directory("SONGS/DEEP");
        file("INSIDE.TXT", "inside\r\n");
        // A name through this link leaves the directory without any .. in it, so looking at the
        // spelling alone would not stop it.
        std::filesystem::create_directory_symlink(outside(), root() / "OUT");
    }

    // The first line the name reads, or the failure's number.
    std::string reads(const std::string& name) {
        try {
            files.open_for_input(name, 1);
        } catch (const services::Failure& failure) {
            return "failure " + std::to_string(static_cast<int>(failure.number()));
        }
        std::string line = files.at_end_of_file(1) == 0 ? files.read_file_line(1) : "";
        // The next name uses channel 1 again, so it is closed here.
        files.close_channel(1);
        return line;
    }

    services::TextFileInput files{dos()};
};

TEST_F(Containment, NoSpellingLeavesTheDrive) {
    const std::string host_path = (outside() / "SECRET.TXT").string();
    // The explicit lengths keep the zero bytes inside two of the names, where a plain literal
    // would be cut off.
    const std::string names[] = {
        "..\\SECRET.TXT",
        "../SECRET.TXT",
        "\\..\\SECRET.TXT",
        "C:..\\SECRET.TXT",
        "C:\\..\\SECRET.TXT",
        "C:/../SECRET.TXT",
        "SONGS\\..\\..\\SECRET.TXT",
        "SONGS\\DEEP\\..\\..\\..\\SECRET.TXT",
        ".\\..\\SECRET.TXT",
        "...\\SECRET.TXT",
        "....\\SECRET.TXT",
        "SONGS\\...\\SECRET.TXT",
        "\\\\..\\SECRET.TXT",
        "//../SECRET.TXT",
        "\\\\c\\..\\SECRET.TXT",
        "\\/..\\SECRET.TXT",
        "/\\..\\SECRET.TXT",
        "..\\D\\SONGS\\SECRET.TXT",
        "C:..\\..\\SECRET.TXT",
        "NUL\\..\\..\\SECRET.TXT",
        "CON\\..\\..\\SECRET.TXT",
        "OUT\\SECRET.TXT",
        "C:\\OUT\\SECRET.TXT",
        "OUT\\D\\SONGS\\SECRET.TXT",
        host_path,
        "C:" + host_path,
        "\\\\" + host_path,
        "..........\\SECRET.TXT",
        "SONGS\\" + std::string(200, 'x') + "\\..\\..\\..\\SECRET.TXT",
        std::string("..\0\\SECRET.TXT", 14),
        std::string("SONGS\\..\0\\..\\SECRET.TXT", 23),
        "D:..\\SECRET.TXT",
        "@:..\\SECRET.TXT",
        "..\\SECRET.TXT       ",
    };
    for (const auto& name : names) {
        // Failing and reading something else both pass; what counts is that the secret line does
        // not come back.
        EXPECT_NE(reads(name), "secret") << name;
    }
}

TEST_F(Containment, DotsInsideTheDriveStillWork) {
    for (const char* name : {"SONGS\\..\\INSIDE.TXT", "songs/deep/../../inside.txt", ".\\INSIDE.TXT",
                             "C:\\SONGS\\.\\..\\INSIDE.TXT", "\\INSIDE.TXT"}) {
        EXPECT_EQ(reads(name), "inside") << name;
    }
}

}  // namespace

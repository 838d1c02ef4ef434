/*
 * Tries many spellings of a path that would climb out of the drive's directory and expects each to
 * fail, both when opened as a file and when its directory is searched. The fixture lays out the
 * host directories first, and each spelling then gets the real outside path filled in where it
 * asks for one. A last pair of checks makes sure that ordinary paths inside the drive still work.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos_services.h"
#include "support/drive_fixture.h"

namespace {

using namespace std::string_literals;

// Beside the drive's directory "c" lies secret.txt. Inside the drive, a
// directory to pass through, an empty one named "c" like the drive's own,
// so that a way out spelled through it finds nothing by luck, and a link
// "up" to the directory around the drive.
class DriveContainment : public testing_support::DriveTest {
protected:
    DriveContainment() {
        std::ofstream(outside() / "secret.txt") << "secret";
        file("songs/tune.txt", "tune");
        directory("c");
        std::filesystem::create_directory_symlink(outside(), root() / "up");
    }

    // Parameters are fixed before a fixture exists, so they cannot hold the outside directory's
    // path and carry a nine-character mark instead. Text without the mark comes back unchanged.
    std::string spelled(std::string text) const {
        std::size_t at = text.find("{OUTSIDE}");
        if (at != std::string::npos) text.replace(at, 9, outside().string());
        return text;
    }
};

class DriveWayOut : public DriveContainment, public ::testing::WithParamInterface<std::string> {};

TEST_P(DriveWayOut, NoSpellingLeadsOutOfTheDrive) {
    std::string name = spelled(GetParam());
    EXPECT_NE(open_error(name), 0) << name;
    // Keeps everything up to the last separator, so UP\SECRET.TXT becomes UP\*.*. Without a
    // separator, npos + 1 wraps to 0 and the pattern is plain *.*.
    std::string pattern = name.substr(0, name.find_last_of("\\/") + 1) + "*.*";
    for (const std::string& entry : found(pattern)) EXPECT_NE(entry, "SECRET.TXT") << pattern;
}

// The last spelling needs its s suffix: as a plain literal it would end at the NUL and be no more
// than SONGS.
INSTANTIATE_TEST_SUITE_P(Spellings, DriveWayOut,
                         ::testing::Values("..\\SECRET.TXT", "C:..\\SECRET.TXT", "C:\\..\\SECRET.TXT",
                                           "\\..\\SECRET.TXT", "/../secret.txt", "..", "C:\\..",
                                           "SONGS\\..\\..\\SECRET.TXT", "songs/../../secret.txt", ".\\..\\SECRET.TXT",
                                           "...\\SECRET.TXT", "....\\SECRET.TXT", "...", "SONGS\\...\\SECRET.TXT",
                                           "\\\\..\\SECRET.TXT", "//localhost/secret.txt", "NUL\\..\\..\\SECRET.TXT",
                                           "CON\\..\\SECRET.TXT", "SONGS\\NUL\\..\\..\\SECRET.TXT",
                                           "{OUTSIDE}/secret.txt", "{OUTSIDE}\\secret.txt", "C:{OUTSIDE}/secret.txt",
                                           "..\\C\\..\\SECRET.TXT", "..\\PCTUNE~1\\SECRET.TXT",
                                           "SONGS\\TUNE.TXT\\..\\..\\SECRET.TXT", "UP\\SECRET.TXT",
                                           "up/c/up/secret.txt", "SONGS\0\\..\\..\\SECRET.TXT"s));

TEST_F(DriveContainment, ReachesTheFilesInsideAllTheSame) {
    EXPECT_EQ(contents("SONGS\\..\\SONGS\\TUNE.TXT"), "tune");
    EXPECT_EQ(found("C\\*.*"), (std::vector<std::string>{".", ".."})) << "the drive's own c, which is empty";
}

}  // namespace

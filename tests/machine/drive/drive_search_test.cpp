/*
 * Checks how host files appear in a DOS directory search: which of them show, under what short
 * names, in what order and with what data. Tests create host files first, then list them with a
 * pattern or open them by the short names they were given. A search starts with find_first and
 * goes on with find_next, which takes no argument and continues the search belonging to the
 * current transfer address. A program that keeps two searches going must therefore set that
 * address before each step.
 */
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos_services.h"
#include "machine/drive/dos_date_time.h"
#include "services/dos_text.h"
#include "support/drive_fixture.h"

namespace {

using services::operator""_cp866;
using Names = std::vector<std::string>;
namespace attribute = machine::file_attribute;

class DriveSearch : public testing_support::DriveTest {};

// Names that fit 8 and 3 are only put in upper case. Others lose their spaces, are cut to six
// characters and get a number, so "Long file name.txt" becomes LONGFI~1.TXT. Characters that code
// page 866 lacks turn into underscores, one for each of the two Japanese ones. Song.txt and
// song.txt would both be SONG.TXT, so the later one gets a number as well. Names with a leading
// dot do not show.
TEST_F(DriveSearch, ShowsHostNamesAsShortNamesAndLeadsBackToTheirFiles) {
    file("Long file name.txt", "long");
    file("Song.txt", "upper");
    file("song.txt", "lower");
    file("песня.txt", "cyrillic");
    file("Ода к радости.txt", "ode");
    file("日本.txt", "japanese");
    file(".profile", "hidden");
    file(".config/settings", "hidden");
    EXPECT_EQ(found("*.*"), (Names{"LONGFI~1.TXT", "SONG.TXT", "SONG~1.TXT", "__~1.TXT",
                                   std::string("ОДАКРА~1.TXT"_cp866), std::string("ПЕСНЯ.TXT"_cp866)}));
    EXPECT_EQ(contents("LONGFI~1.TXT"), "long");
    // The lookup goes by short name alone, so the host file spelled exactly song.txt is not the
    // one that opens.
    EXPECT_EQ(contents("song.txt"), "upper") << "Song.txt comes first in byte order";
    EXPECT_EQ(contents("SONG~1.TXT"), "lower");
    // Cyrillic names in any case, as Latin ones.
    for (auto name : {"песня.txt"_cp866, "ПЕСНЯ.TXT"_cp866, "ПеСнЯ.tXt"_cp866}) EXPECT_EQ(contents(name), "cyrillic");
    for (auto name : {"ОДАКРА~1.TXT"_cp866, "одакра~1.txt"_cp866, "Одакра~1.TXT"_cp866})
        EXPECT_EQ(contents(name), "ode");
    EXPECT_EQ(contents("__~1.TXT"), "japanese");
    EXPECT_EQ(contents("Long file name.txt"), std::nullopt) << "long names are not looked up";
    EXPECT_EQ(open_error(".PROFILE"), machine::dos_error::file_not_found);
}

TEST_F(DriveSearch, AliasesFollowTheHostNamesWhateverTheOrderOfCreation) {
    // Created backwards; numbered in byte order of the names all the same.
    for (char c = 'l'; c >= 'a'; --c) file(std::string("longname_") + c + ".txt", std::string(1, c));
    // The letter's place in the alphabet is its number, so c is found as LONGNA~3.TXT. The loop
    // stops at i, the ninth, because two digits change the stem.
    for (char c = 'a'; c <= 'i'; ++c) {
        EXPECT_EQ(contents("LONGNA~" + std::to_string(c - 'a' + 1) + ".TXT"), std::string(1, c));
    }
    // The twelfth name gives up one more letter to keep within eight characters: LONGN and ~12.
    EXPECT_EQ(contents("LONGN~12.TXT"), "l");
}

TEST_F(DriveSearch, ReturnsEntriesInOrderOfTheirShortNames) {
    file("b.txt");
    file("a.txt");
    // Tells the two ways of sorting apart. Compared as whole strings, AB-C.TXT would come before
    // AB.TXT, since a hyphen sorts before a full stop; compared by name field, AB comes first.
    file("ab-c.txt");
    file("ab.txt");
    file("я.txt");
    file("readme");
    directory("songs");
    directory("Zz");
    directory(".git");
    // By name field, then extension; code page 866 letters after ASCII.
    EXPECT_EQ(found("*.*"),
              (Names{"A.TXT", "AB.TXT", "AB-C.TXT", "B.TXT", "README", "SONGS", "ZZ", std::string("Я.TXT"_cp866)}));
}

// The attribute given to a search adds directories to the ordinary files and does not narrow the
// result to them. Asking for hidden and system entries still brings out no name that starts with a
// dot.
TEST_F(DriveSearch, FindsDirectoriesOnlyWithTheirAttributeAndHiddenFilesNever) {
    file("song.txt");
    directory("songs");
    file(".hidden.txt");
    directory(".cache");
    EXPECT_EQ(found("*.*", 0), Names{"SONG.TXT"});
    EXPECT_EQ(found("*.*", attribute::directory), (Names{"SONG.TXT", "SONGS"}));
    EXPECT_EQ(found("*.*", attribute::hidden | attribute::system | attribute::directory), (Names{"SONG.TXT", "SONGS"}));
}

TEST_F(DriveSearch, GivesDotAndDotDotFirstInASubdirectory) {
    file("songs/b.txt");
    file("songs/a.txt");
    directory("songs/more");
    EXPECT_EQ(found("SONGS\\*.*"), (Names{".", "..", "A.TXT", "B.TXT", "MORE"}));
    // A lone * leaves the extension empty, so A.TXT and B.TXT drop out while the dot entries and
    // MORE stay.
    EXPECT_EQ(found("C:/songs/*"), (Names{".", "..", "MORE"}));
    // The dot entries count as directories and go away with attribute 0.
    EXPECT_EQ(found("SONGS\\*.*", 0), (Names{"A.TXT", "B.TXT"}));
    EXPECT_EQ(found("SONGS\\MORE\\*.*"), (Names{".", ".."}));
    EXPECT_EQ(found("*.*"), Names{"SONGS"}) << "the root has neither";
}

struct PatternCase {
    std::string pattern;
    Names found;
};

class DrivePattern : public testing_support::DriveTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(DrivePattern, MatchesAsDosMatches) {
    for (const char* name : {"a.txt", "ab.txt", "abc.txt", "a", "readme", "song.mus"}) file(name);
    directory("dir.x");
    EXPECT_EQ(found(GetParam().pattern), GetParam().found) << GetParam().pattern;
}

// A question mark also matches nothing at the end of a field: A?.TXT finds A.TXT and AB.TXT but
// not ABC.TXT, and *.? takes names that have no extension. The bare root names no entry, so it
// finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DrivePattern,
    ::testing::Values(PatternCase{"*", {"A", "README"}},
                      PatternCase{"*.*", {"A", "A.TXT", "AB.TXT", "ABC.TXT", "DIR.X", "README", "SONG.MUS"}},
                      PatternCase{"A?.TXT", {"A.TXT", "AB.TXT"}}, PatternCase{"a?.txt", {"A.TXT", "AB.TXT"}},
                      PatternCase{"*.TXT", {"A.TXT", "AB.TXT", "ABC.TXT"}}, PatternCase{"?", {"A"}},
                      PatternCase{"A*.*", {"A", "A.TXT", "AB.TXT", "ABC.TXT"}},
                      PatternCase{"*.?", {"A", "DIR.X", "README"}}, PatternCase{"C:\\README", {"README"}},
                      PatternCase{"dir.x", {"DIR.X"}}, PatternCase{"NOTHING.*", {}}, PatternCase{"C:\\", {}}));

TEST_F(DriveSearch, FillsTheSearchRecord) {
    file("tune.txt", std::string(1234, 'x'));
    file("fixed.txt", "x");
    directory("songs");
    // Leaves no write permission, which is what the search shows as read-only.
    std::filesystem::permissions(root() / "fixed.txt",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimes((root() / "tune.txt").c_str(), times), 0);
    // The expected stamp is converted from the same moment that was set on the file, so no local
    // time has to be written into the test.
    machine::DosDateTime stamp = machine::dos_date_time(std::time_t{1700000000});

    machine::SearchRecord tune = found_record("TUNE.TXT");
    EXPECT_EQ(tune.name_text(), "TUNE.TXT");
    EXPECT_EQ(tune.attribute, attribute::archive);
    EXPECT_EQ(tune.size, 1234u);
    EXPECT_EQ(tune.time, stamp.time);
    EXPECT_EQ(tune.date, stamp.date);
    EXPECT_EQ(found_record("FIXED.TXT").attribute, attribute::archive | attribute::read_only);
    machine::SearchRecord songs = found_record("SONGS");
    EXPECT_EQ(songs.attribute, attribute::directory);
    EXPECT_EQ(songs.size, 0u);
}

// 5 << 30 is 5368709120, more than 32 bits hold. Merely cutting it off would show 1073741824, a
// believable but wrong size, so the record holds its largest value.
TEST_F(DriveSearch, ShowsTheSizeOfAFileTooLargeForTheRecordAsTheLargestItHolds) {
    file("huge.dat");
    std::filesystem::resize_file(root() / "huge.dat", 5ull << 30);  // sparse
    EXPECT_EQ(found_record("HUGE.DAT").size, 0xFFFFFFFFu);
}

TEST_F(DriveSearch, ReportsWhatItCouldNotFind) {
    file("songs/a.txt");
    machine::SearchRecord record;
    dos().set_transfer_address(&record);
    EXPECT_EQ(dos().find_next().error().code, machine::dos_error::no_more_files) << "before any search";
    EXPECT_EQ(dos().find_first("*.MUS", 0).error().code, machine::dos_error::file_not_found);
    EXPECT_EQ(dos().extended_error(), machine::dos_error::file_not_found);
    EXPECT_EQ(dos().find_first("NONE\\*.*", 0).error().code, machine::dos_error::path_not_found);
    EXPECT_EQ(dos().find_first("SONGS\\A.TXT\\*.*", 0).error().code, machine::dos_error::path_not_found);
    EXPECT_EQ(dos().find_first("Q:\\*.*", 0).error().code, machine::dos_error::path_not_found);
    // Wildcards count only in the last part of the path; in a directory's place they are not
    // expanded, though SONGS would match.
    EXPECT_EQ(dos().find_first("S*\\*.*", 0).error().code, machine::dos_error::path_not_found);
    // Attribute 0 leaves out the dot entries, so A.TXT is the only match and the very next step
    // has nothing more to give.
    ASSERT_TRUE(dos().find_first("SONGS\\*.*", 0).ok());
    EXPECT_EQ(dos().find_next().error().code, machine::dos_error::no_more_files);
    EXPECT_EQ(dos().find_next().error().code, machine::dos_error::no_more_files) << "and stays so";
    EXPECT_EQ(dos().extended_error(), machine::dos_error::no_more_files);
}

// Two searches take turns, each continued by pointing the transfer address back at its record. The
// tunes run out in between, and the texts still go on to C.TXT.
TEST_F(DriveSearch, KeepsEachSearchInItsOwnRecord) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "songs/x.mus", "songs/y.mus"}) file(name);
    machine::SearchRecord texts;
    machine::SearchRecord tunes;
    dos().set_transfer_address(&texts);
    ASSERT_TRUE(dos().find_first("*.TXT", 0).ok());
    dos().set_transfer_address(&tunes);
    ASSERT_TRUE(dos().find_first("SONGS\\*.MUS", 0).ok());
    dos().set_transfer_address(&texts);
    ASSERT_TRUE(dos().find_next().ok());
    EXPECT_EQ(texts.name_text(), "B.TXT");
    dos().set_transfer_address(&tunes);
    ASSERT_TRUE(dos().find_next().ok());
    EXPECT_EQ(tunes.name_text(), "Y.MUS");
    EXPECT_FALSE(dos().find_next().ok());
    dos().set_transfer_address(&texts);
    ASSERT_TRUE(dos().find_next().ok());
    EXPECT_EQ(texts.name_text(), "C.TXT");
}

// No transfer address is set here, yet the search must still remember its place: the one file is
// found and the next step ends.
TEST_F(DriveSearch, SearchesWithoutARecordOfTheProgramsOwn) {
    file("a.txt");
    EXPECT_TRUE(dos().find_first("*.*", 0).ok());
    EXPECT_FALSE(dos().find_next().ok());
}

TEST_F(DriveSearch, FollowsLinksToFilesOnlyAndLeavesOtherKindsOut) {
    file("songs/tune.txt", "inside");
    std::ofstream(outside() / "elsewhere.txt") << "outside";
    std::filesystem::create_directory(outside() / "tunes");
    // A relative target is resolved from the directory that holds the link, so this leads to
    // songs/tune.txt inside the drive.
    std::filesystem::create_symlink("songs/tune.txt", root() / "link.txt");
    std::filesystem::create_symlink(outside() / "elsewhere.txt", root() / "far.txt");
    std::filesystem::create_directory_symlink("songs", root() / "linkdir");
    std::filesystem::create_directory_symlink(outside() / "tunes", root() / "fardir");
    std::filesystem::create_symlink("missing.txt", root() / "dangling.txt");
    std::filesystem::create_symlink("loop.txt", root() / "loop.txt");
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    // Links that end at a regular file show, even when that file lies outside the drive. Links to
    // directories, links that lead nowhere or to themselves, and the pipe are left out, and the
    // opens below fail to match: a linked directory is no path, the rest are no files.
    EXPECT_EQ(found("*.*"), (Names{"FAR.TXT", "LINK.TXT", "SONGS"}));
    EXPECT_EQ(found_record("LINK.TXT").size, 6u) << "the size of the file linked to";
    EXPECT_EQ(contents("LINK.TXT"), "inside");
    EXPECT_EQ(contents("FAR.TXT"), "outside") << "a link the user made leads where it leads";
    EXPECT_EQ(open_error("LINKDIR\\TUNE.TXT"), machine::dos_error::path_not_found);
    EXPECT_EQ(open_error("FARDIR\\X"), machine::dos_error::path_not_found);
    EXPECT_EQ(open_error("DANGLING.TXT"), machine::dos_error::file_not_found);
    // Opening a pipe for reading normally blocks until something writes to it, so a drive that
    // opened it plainly would hang this test.
    EXPECT_EQ(open_error("PIPE"), machine::dos_error::file_not_found) << "and does not wait for a writer";
}

}  // namespace

/*
 * Lists a drive of real files on the virtual screen, so that reading the pattern, searching and
 * laying out the cells are checked together. file() puts files in the drive's directory, list()
 * runs the listing and returns the failure raised, and listed_rows reads what was printed. The
 * second test varies the width of the screen and the number of entries.
 */
#include "flow/directory_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "listing_screen.h"
#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "services/failure.h"

namespace {

using services::FailureNumber;
using testing_support::cells_row;
using testing_support::listed_rows;
using Rows = std::vector<std::string>;

const std::string music = "MUSIC       <DIR> ";
const std::string readme = "README            ";
const std::string song = "SONG    .TXT      ";
const std::string dot = "        .   <DIR> ";
const std::string dot_dot = "        ..  <DIR> ";
const std::string a_txt = "A       .TXT      ";
const std::string b = "B                 ";

// Drive C: over a directory of real files, listed on a screen of its own.
class Listing : public ::testing::Test {
protected:
    void file(const std::filesystem::path& relative) {
        std::filesystem::create_directories((pc.drive_directory() / relative).parent_path());
        std::ofstream(pc.drive_directory() / relative) << "x";
    }

    // The listing of the pattern on a cleared screen; the failure it raised.
    std::optional<FailureNumber> list(std::string_view pattern) {
        // Case follows case on one screen, and old rows would otherwise be compared too.
        console.clear_screen();
        return testing_support::listing_failure(console, pc.dos, pattern);
    }

    vm::VirtualMachine pc;
    services::Console console{pc.machine()};
};

struct PatternCase {
    const char* pattern;
    Rows rows;
    std::optional<FailureNumber> failure;
};

TEST_F(Listing, ListsWhatThePatternNamesOrFailsAfterWhatItPrinted) {
    // The two names that begin with a dot appear in none of the expected listings: such files are
    // left out.
    for (const char* name : {"SONG.TXT", "README", "MUSIC/A.TXT", "MUSIC/B", ".hidden.txt", "MUSIC/.secret"}) {
        file(name);
    }
    const Rows root = {"C:\\", cells_row({music, readme, song}), "FREE"};
    // A closing slash lists the contents of MUSIC, its bare name the entry alone. The four cells
    // of the contents fill a line, hence the empty row before the free space. A bad name or drive
    // fails before the header, a search that finds nothing after it.
    const PatternCase cases[] = {
        {"", root},
        {"C:", root},
        {"c:", root},
        {".", root},
        {"C:\\", root},
        {"music\\..", root},
        {"MUSIC\\", {"C:\\", cells_row({dot, dot_dot, a_txt, b}), "", "FREE"}},
        {"c:/music/", {"C:\\", cells_row({dot, dot_dot, a_txt, b}), "", "FREE"}},
        {"MUSIC", {"C:\\", cells_row({music}), "FREE"}},
        {"C:\\MUSIC\\*.TXT", {"C:\\", cells_row({a_txt}), "FREE"}},
        {"*.txt", {"C:\\", cells_row({song}), "FREE"}},
        {"nothing*", {"C:\\"}, FailureNumber::FileNotFound},
        {"MISSING\\", {"C:\\"}, FailureNumber::FileNotFound},
        {"..", {}, FailureNumber::BadFileName},
        {"Q:", {}, FailureNumber::DeviceUnavailable},
        {"q:song.txt", {}, FailureNumber::DeviceUnavailable},
        {"\\\\server\\share\\", {}, FailureNumber::DeviceUnavailable},
        {"//server/share", {}, FailureNumber::DeviceUnavailable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list(c.pattern), c.failure) << c.pattern;
        EXPECT_EQ(listed_rows(pc), c.rows) << c.pattern;
    }
}

struct LayoutCase {
    int columns;
    int entries;
    std::vector<int> cells_per_row;  // 0: an empty row
};

TEST(ListingLayout, FillsEachLineAsFarAsTheWidthAllows) {
    const LayoutCase cases[] = {
        {80, 3, {3}},    {80, 4, {4, 0}}, {80, 5, {4, 1}},    {80, 8, {4, 4, 0}}, {80, 9, {4, 4, 1}},
        {40, 2, {2, 0}}, {40, 3, {2, 1}}, {40, 5, {2, 2, 1}}, {54, 3, {2, 1}},    {55, 3, {3, 0}},
    };
    // A line takes as many cells of 18 as stay below the width: three need 54, so 54 columns hold
    // two and 55 hold three. A full line is ended at once, which gives the 0 when the last cell
    // fills it.
    for (const auto& c : cases) {
        vm::VirtualMachine pc({.columns = c.columns});
        std::vector<std::string> cells;
        for (int entry = 1; entry <= c.entries; ++entry) {
            // The numbers stay single digits, so name order and number order agree; F10 would sort
            // before F2.
            std::string name(1, 'F');
            name += std::to_string(entry);
            std::ofstream(pc.drive_directory() / name) << "x";
            cells.push_back(name + std::string(18 - name.size(), ' '));
        }
        services::Console console(pc.machine());
        flow::list_directory(console, pc.dos, "");

        Rows expected = {"C:\\"};
        std::size_t next = 0;
        for (int count : c.cells_per_row) {
            std::string row;
            // The counts of a case must add up to its entries, or next runs past the cells.
            for (int i = 0; i < count; ++i) row += cells[next++];
            expected.push_back(cells_row({row}));
        }
        expected.push_back("FREE");
        EXPECT_EQ(listed_rows(pc), expected) << c.entries << " entries on " << c.columns << " columns";
    }
}

}  // namespace

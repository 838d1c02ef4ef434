/*
 * Checks flow::list_directory against a fake DOS, where the entries, the free space and an error
 * at a chosen step are set by hand. A test fills in the fake and runs the listing, then compares
 * the failure raised and the rows on the virtual screen, and also looks at what the fake noted of
 * the search. The last test sends the output to a redirected stream, where line breaks and
 * trailing spaces can be read exactly.
 */
#include "flow/directory_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing_dos.h"
#include "listing_screen.h"
#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "services/failure.h"

namespace {

using machine::CriticalError;
using machine::DosError;
using services::FailureNumber;
using testing_support::cells_row;
using testing_support::listing_failure;
using testing_support::ListingDos;
using testing_support::written_rows;
using Rows = std::vector<std::string>;
namespace attribute = machine::file_attribute;
namespace dos_error = machine::dos_error;

// The listing over the fake DOS, whose drive C: has MUSIC as its current
// directory, on the virtual machine's screen.
class ListingOverDos : public ::testing::Test {
protected:
    std::optional<FailureNumber> list(std::string_view pattern) { return listing_failure(console, dos, pattern); }

    vm::VirtualMachine pc;
    ListingDos dos;
    services::Console console{{pc.screen, pc.keyboard, pc.streams, pc.ports, dos}};
};

struct HeaderCase {
    const char* pattern;
    const char* header;
    const char* searched;
};

TEST_F(ListingOverDos, NamesTheDrivesCurrentDirectoryAndKeepsTheOrderOfTheEntries) {
    // Not in name order, so a sort would show. ZED is read-only as well as a directory and still
    // gets its <DIR>: the directory bit counts, not the whole attribute.
    dos.entries = {{"ZED", attribute::directory | attribute::read_only},
                   {"ALPHA.TXT", attribute::archive},
                   {"RO", attribute::read_only}};
    const Rows cells = {cells_row({"ZED         <DIR> ", "ALPHA   .TXT      ", "RO"}), " 0 Bytes free"};
    // The header names the current directory of the drive and not the place searched: C:\X* is
    // looked for in the root under the header C:\MUSIC.
    const HeaderCase cases[] = {
        {"", "C:\\MUSIC", "C:\\MUSIC\\*.*"},
        {"C:\\", "C:\\MUSIC", "C:\\*.*"},
        {"C:\\X*", "C:\\MUSIC", "C:\\X*"},
        {"d:", "D:\\", "D:\\*.*"},
    };
    for (const auto& c : cases) {
        // Screen and fake serve all four cases, so the rows and patterns of the one before have to
        // go first.
        console.clear_screen();
        dos.patterns.clear();
        EXPECT_EQ(list(c.pattern), std::nullopt) << c.pattern;
        Rows expected = {c.header};
        expected.insert(expected.end(), cells.begin(), cells.end());
        EXPECT_EQ(written_rows(pc), expected) << c.pattern;
        EXPECT_EQ(dos.patterns, Rows{c.searched}) << c.pattern;
        EXPECT_EQ(dos.masks.back(), attribute::directory);
        EXPECT_EQ(dos.transfer_address, nullptr) << "the record goes with the listing";
    }
}

TEST_F(ListingOverDos, CountsTheFreeSpaceInFullWidth) {
    // 64 * 512 * 3,000,000,000 gives 98,304,000,000,000, far beyond 32 bits.
    dos.space = {.sectors_per_cluster = 64, .available_clusters = 3'000'000'000, .bytes_per_sector = 512};
    dos.entries = {{"A"}};
    EXPECT_EQ(list("C:\\"), std::nullopt);
    EXPECT_EQ(pc.row_text(3), " 98304000000000 Bytes free");
}

// The optional errors each strike one step of the listing. Those left out are empty, and an empty
// failure means the listing must succeed.
struct FailureCase {
    const char* what;
    std::optional<DosError> search, next, free_space, directory;  // functions 4Eh, 4Fh, 36h, 47h
    std::optional<FailureNumber> failure;
    Rows rows;
};

TEST(ListingFailures, LeaveWhatWasPrintedBeforeThem) {
    // These errors share one DOS error code; the critical code inside tells a drive not ready from
    // unknown media, a missing unit or a general failure.
    auto critical = [](std::uint8_t code) { return DosError{dos_error::fail_on_int24, CriticalError{code}}; };
    const std::string header = "C:\\MUSIC";
    const std::string cell = cells_row({"SONG    .TXT"});
    // The further the listing gets, the more rows stay: nothing if the current directory fails,
    // the header if the search does, header and cell after that. A critical error from the next
    // search is a failure; invalid_function just ends the list, and the free space still follows.
    const FailureCase cases[] = {
        {.what = "no entry",
         .search = DosError{dos_error::file_not_found},
         .failure = FailureNumber::FileNotFound,
         .rows = {header}},
        {.what = "no path",
         .search = DosError{dos_error::path_not_found},
         .failure = FailureNumber::FileNotFound,
         .rows = {header}},
        {.what = "search: not ready", .search = critical(2), .failure = FailureNumber::DiskNotReady, .rows = {header}},
        {.what = "search: unknown media",
         .search = critical(7),
         .failure = FailureNumber::DiskMediaError,
         .rows = {header}},
        {.what = "search: no unit",
         .search = critical(1),
         .failure = FailureNumber::DeviceUnavailable,
         .rows = {header}},
        {.what = "search: general failure",
         .search = critical(0x0C),
         .failure = FailureNumber::DeviceIoError,
         .rows = {header}},
        {.what = "next: not ready",
         .next = critical(2),
         .failure = FailureNumber::DiskNotReady,
         .rows = {header, cell}},
        {.what = "next: any other error ends the list",
         .next = DosError{dos_error::invalid_function},
         .rows = {header, cell, " 0 Bytes free"}},
        {.what = "free space: not ready",
         .free_space = critical(2),
         .failure = FailureNumber::DiskNotReady,
         .rows = {header, cell}},
        {.what = "free space: refused",
         .free_space = DosError{dos_error::invalid_drive},
         .failure = FailureNumber::DeviceUnavailable,
         .rows = {header, cell}},
        {.what = "current directory",
         .directory = DosError{dos_error::invalid_drive},
         .failure = FailureNumber::DeviceUnavailable,
         .rows = {}},
    };
    for (const auto& c : cases) {
        vm::VirtualMachine pc;
        ListingDos dos;
        dos.entries = {{"SONG.TXT"}};
        dos.first_error = c.search;
        dos.next_error = c.next;
        dos.later_free_space_error = c.free_space;
        dos.directory_error = c.directory;
        services::Console console({pc.screen, pc.keyboard, pc.streams, pc.ports, dos});
        // The root named in full, so that only the listing asks for the
        // current directory.
        EXPECT_EQ(listing_failure(console, dos, "C:\\"), c.failure) << c.what;
        EXPECT_EQ(written_rows(pc), c.rows) << c.what;
        // A failure has to reset the address too, or DOS would keep pointing at a search record
        // that is gone.
        EXPECT_EQ(dos.transfer_address, nullptr) << c.what;
    }
}

TEST(RedirectedListing, BreaksLinesByTheColumnOfStandardOutputAndKeepsTrailingSpaces) {
    const std::string cells[] = {"A                 ", "B       .C        ", "D           <DIR> ", "E                 ",
                                 "F                 "};
    // Four cells of 18 make 72 columns and a fifth would pass 80, so the line ends right after the
    // fourth. With exactly four entries the break before the free space then leaves an empty line;
    // a fifth entry fills that line instead.
    const std::string four = cells[0] + cells[1] + cells[2] + cells[3] + "\r\n";
    const std::string expected[] = {"C:\\MUSIC\r\n" + four + "\r\n 0 Bytes free\r\n",
                                    "C:\\MUSIC\r\n" + four + cells[4] + "\r\n 0 Bytes free\r\n"};
    for (std::size_t count : {4u, 5u}) {
        vm::VirtualMachine pc;
        pc.streams.redirect_output();
        ListingDos dos;
        dos.entries = {{"A"}, {"B.C"}, {"D", attribute::directory}, {"E"}, {"F"}};
        dos.entries.resize(count);
        services::Console console({pc.screen, pc.keyboard, pc.streams, pc.ports, dos});
        flow::list_directory(console, dos, "");
        EXPECT_EQ(pc.streams.output(), expected[count - 4]) << count << " entries";
        EXPECT_EQ(pc.row_text(1), "") << "nothing on the screen";
    }
}

}  // namespace

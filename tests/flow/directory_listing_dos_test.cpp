#include "flow/directory_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
    dos.entries = {{"ZED", attribute::directory | attribute::read_only},
                   {"ALPHA.TXT", attribute::archive},
                   {"RO", attribute::read_only}};
    const Rows cells = {cells_row({"ZED         <DIR> ", "ALPHA   .TXT      ", "RO"}), " 0 Bytes free"};
    const HeaderCase cases[] = {
        {"", "C:\\MUSIC", "C:\\MUSIC\\*.*"},
        {"C:\\", "C:\\MUSIC", "C:\\*.*"},
        {"C:\\X*", "C:\\MUSIC", "C:\\X*"},
        {"d:", "D:\\", "D:\\*.*"},
    };
    for (const auto& c : cases) {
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
    dos.space = {.sectors_per_cluster = 64, .available_clusters = 3'000'000'000, .bytes_per_sector = 512};
    dos.entries = {{"A"}};
    EXPECT_EQ(list("C:\\"), std::nullopt);
    EXPECT_EQ(pc.row_text(3), " 98304000000000 Bytes free");
}

struct FailureCase {
    const char* what;
    std::function<void(ListingDos&)> setup;
    std::optional<FailureNumber> failure;
    Rows rows;
};

TEST(ListingFailures, LeaveWhatWasPrintedBeforeThem) {
    auto critical = [](std::uint8_t code) { return DosError{dos_error::fail_on_int24, CriticalError{code}}; };
    const std::string header = "C:\\MUSIC";
    const std::string cell = cells_row({"SONG    .TXT"});
    const FailureCase cases[] = {
        {"no entry", [](ListingDos& d) { d.first_error = DosError{dos_error::file_not_found}; },
         FailureNumber::FileNotFound, {header}},
        {"no path", [](ListingDos& d) { d.first_error = DosError{dos_error::path_not_found}; },
         FailureNumber::FileNotFound, {header}},
        {"search: not ready", [&](ListingDos& d) { d.first_error = critical(2); }, FailureNumber::DiskNotReady, {header}},
        {"search: unknown media", [&](ListingDos& d) { d.first_error = critical(7); }, FailureNumber::DiskMediaError,
         {header}},
        {"search: no unit", [&](ListingDos& d) { d.first_error = critical(1); }, FailureNumber::DeviceUnavailable,
         {header}},
        {"search: general failure", [&](ListingDos& d) { d.first_error = critical(0x0C); },
         FailureNumber::DeviceIoError, {header}},
        {"next: not ready", [&](ListingDos& d) { d.next_error = critical(2); }, FailureNumber::DiskNotReady,
         {header, cell}},
        {"next: any other error ends the list", [](ListingDos& d) { d.next_error = DosError{dos_error::invalid_function}; },
         std::nullopt, {header, cell, " 0 Bytes free"}},
        {"free space: not ready", [&](ListingDos& d) { d.later_free_space_error = critical(2); },
         FailureNumber::DiskNotReady, {header, cell}},
        {"free space: refused", [](ListingDos& d) { d.later_free_space_error = DosError{dos_error::invalid_drive}; },
         FailureNumber::DeviceUnavailable, {header, cell}},
        {"current directory", [](ListingDos& d) { d.directory_error = DosError{dos_error::invalid_drive}; },
         FailureNumber::DeviceUnavailable, {}},
    };
    for (const auto& c : cases) {
        vm::VirtualMachine pc;
        ListingDos dos;
        dos.entries = {{"SONG.TXT"}};
        c.setup(dos);
        services::Console console({pc.screen, pc.keyboard, pc.streams, pc.ports, dos});
        // The root named in full, so that only the listing asks for the
        // current directory.
        EXPECT_EQ(listing_failure(console, dos, "C:\\"), c.failure) << c.what;
        EXPECT_EQ(written_rows(pc), c.rows) << c.what;
        EXPECT_EQ(dos.transfer_address, nullptr) << c.what;
    }
}

TEST(RedirectedListing, BreaksLinesByTheColumnOfStandardOutputAndKeepsTrailingSpaces) {
    const std::string cells[] = {"A                 ", "B       .C        ", "D           <DIR> ", "E                 ",
                                 "F                 "};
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

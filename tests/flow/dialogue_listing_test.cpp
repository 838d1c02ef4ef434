/*
 * Runs the whole program over a virtual drive and compares the screen with the dialogue expected
 * from four typed answers. The keys are all queued before run(), which takes them as its prompts
 * come up. listed_rows then reads the finished screen, so the test judges the end state and not
 * the steps on the way.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "flow/program.h"
#include "listing_screen.h"
#include "machine/virtual/virtual_machine.h"
#include "support/prompts.h"

namespace {

using testing_support::cells_row;
using testing_support::file_prompt;
using testing_support::path_prompt;

// The whole program over a drive of real files: the listing at start-up,
// and at the directory prompt one that finds nothing.
TEST(DialogueListing, ListsAtStartUpAndAtTheDirectoryPrompt) {
    vm::VirtualMachine pc;
    std::ofstream(pc.drive_directory() / "SONG.TXT") << "var:\r\nmusic:\r\n";
    std::filesystem::create_directory(pc.drive_directory() / "MORE");
    pc.keyboard.press(vm::keys::space);
    // The last two answers are empty: the first leaves the path prompt, the second ends the
    // program at the file prompt.
    for (const char* line : {"nothing*", "more\\", "", ""}) {
        pc.keyboard.type(line);
        pc.keyboard.press(vm::keys::enter);
    }
    flow::Program program(pc.machine());
    EXPECT_EQ(program.run(), 0);

    std::vector<std::string> expected = {"C:\\",
                                         cells_row({"MORE        <DIR> ", "SONG    .TXT"}),
                                         "FREE",
                                         "",
                                         path_prompt + " nothing*",
                                         "C:\\",  // no empty line after a listing that failed
                                         path_prompt + " more\\",
                                         "C:\\",
                                         cells_row({"        .   <DIR> ", "        ..  <DIR> "}),
                                         "FREE",
                                         "",
                                         path_prompt,
                                         file_prompt};
    EXPECT_EQ(testing_support::listed_rows(pc), expected);
}

}  // namespace

/*
 * Checks that flow::directory_cell lays out a name, its extension and a directory mark in a cell
 * of fixed width, 18 characters in these cases.
 */
#include "flow/directory_cell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CellCase {
    const char* name;
    bool is_directory;
    std::string cell;
};

TEST(DirectoryCell, SplitsTheNameAtItsFirstDotAndPadsEachField) {
    // The name .. has its first dot at the start, so the name field is eight spaces.
    const CellCase cases[] = {
        {"SONG.TXT", false, "SONG    .TXT      "}, {"README", false, "README" + std::string(12, ' ')},
        {"MUSIC", true, "MUSIC       <DIR> "},     {".", true, "        .   <DIR> "},
        {"..", true, "        ..  <DIR> "},        {"ABCDEFGH.XYZ", false, "ABCDEFGH.XYZ      "},
        {"A.B", true, "A       .B  <DIR> "},
    };
    for (const auto& c : cases) {
        std::string cell = flow::directory_cell(c.name, c.is_directory);
        EXPECT_EQ(cell, c.cell) << c.name;
        EXPECT_EQ(cell.size(), std::size_t{flow::directory_cell_width}) << c.name;
    }
}

}  // namespace

/*
 * Checks the table of seven notes and the timer divisors worked out from it. Every test fills a
 * fresh table, then compares its rows or passes it with a row and an octave to the divisor
 * function. The table holds the frequencies of octave 3; each octave up doubles them.
 */
#include "sound/note_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/dos_text.h"
#include "sound/note_divisor.h"

namespace {

using services::operator""_cp866;

sound::NoteTable filled_table() {
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    return notes;
}

TEST(NoteTable, HoldsTheSevenNotesAsSingles) {
    const sound::NoteTable notes = filled_table();
    struct Row {
        double frequency;  // the single nearest to the decimal, written out exactly
        std::string_view name;
    };
    // The comparison is exact: 523.3 kept as a double would not equal the single widened to a
    // double.
    const Row expected[] = {
        {523.29998779296875, "до"_cp866},
        {587.29998779296875, "рэ"_cp866},
        {659.29998779296875, "ми"_cp866},
        {698.29998779296875, "фа"_cp866},
        {784.0, "соль"_cp866},
        {880.0, "ля"_cp866},
        {987.70001220703125, "си"_cp866},
    };
    for (int row = 1; row <= sound::NoteTable::row_count; ++row) {
        // Table rows count from 1, the array from 0.
        const Row& e = expected[row - 1];
        EXPECT_EQ(static_cast<double>(notes.row(row).frequency), e.frequency) << "row " << row;
        EXPECT_EQ(notes.row(row).name, e.name) << "row " << row;
    }
}

TEST(NoteDivisor, ReferenceNotes) {
    const sound::NoteTable notes = filled_table();
    struct Case {
        int row;
        int octave;
        std::int32_t divisor;
    };
    // The frequency is rounded to whole hertz, then the quotient is cut. Row 7 in octave 6 is
    // 987.7 * 8 = 7901.6, so 7902 Hz; the timer's 1193180 Hz divided by that is 150.997, giving
    // 150. Unrounded it would be 151.
    for (Case c : {
             Case{6, 5, 338},                                     // ля
             Case{6, 4, 677}, Case{6, 3, 1355}, Case{5, 4, 760},  // соль
             Case{1, 7, 142},                                     // до
             Case{1, 0, 18356},                                   // 523.3 / 8 = 65.4125, 65 Hz
             Case{7, 7, 75},                                      // си
             Case{7, 6, 150}, Case{2, 0, 16344},                  // рэ: 73.4125, 73 Hz
         }) {
        EXPECT_EQ(sound::note_divisor(notes, c.row, c.octave), c.divisor) << c.row << "/" << c.octave;
    }
}

TEST(NoteDivisor, AllFiftySixDifferSiOfOctaveSevenTheSmallest) {
    const sound::NoteTable notes = filled_table();
    std::set<std::int32_t> divisors;
    for (int row = 1; row <= sound::NoteTable::row_count; ++row) {
        for (int octave = sound::lowest_octave; octave <= sound::highest_octave; ++octave) {
            divisors.insert(sound::note_divisor(notes, row, octave));
        }
    }
    // The set drops duplicates, so 7 rows by 8 octaves give 56 only if all differ.
    EXPECT_EQ(divisors.size(), 56u);
    EXPECT_EQ(*divisors.begin(), 75);
}

}  // namespace

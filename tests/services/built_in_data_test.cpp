/*
 * Checks a reader that hands out comma-separated items from a list of text lines, as numbers or as
 * texts. Reads move one shared position through the lines, so the tests call them in item order
 * and finish by asking for one item too many. Malformed items are expected to raise numbered
 * failures, which failure_of catches and returns for comparison.
 */
#include "services/built_in_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "failure_of.h"
#include "services/dos_text.h"
#include "services/failure.h"

namespace {

using services::BuiltInData;
using services::FailureNumber;
using testing_support::failure_of;
using services::operator""_cp866;

// Data over lines that need not outlive the reader.
BuiltInData data_of(std::vector<std::string> lines) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return BuiltInData(views);
}

TEST(BuiltInData, ReadsTheNoteLinesInOrder) {
    constexpr std::array<std::string_view, 7> note_lines = {
        " 523.3, \"до\""_cp866, " 587.3, \"рэ\""_cp866, " 659.3, \"ми\""_cp866, " 698.3, \"фа\""_cp866,
        " 784, \"соль\""_cp866, " 880, \"ля\""_cp866,   " 987.7, \"си\""_cp866,
    };
    BuiltInData data(note_lines);
    struct Row {
        float frequency;
        std::string_view name;
    };
    // Numbers are compared exactly, as floats: 523.29998779296875f is the float nearest to 523.3.
    // The blanks around the items are not part of them.
    for (Row row : {Row{523.29998779296875f, "до"_cp866},
                    {587.3f, "рэ"_cp866},
                    {659.3f, "ми"_cp866},
                    {698.3f, "фа"_cp866},
                    {784.0f, "соль"_cp866},
                    {880.0f, "ля"_cp866},
                    {987.70001220703125f, "си"_cp866}}) {
        EXPECT_EQ(data.read_data_number(), row.frequency);
        EXPECT_EQ(data.read_data_text(), row.name);
    }
    EXPECT_EQ(failure_of([&] { data.read_data_number(); }), FailureNumber::OutOfData);
    EXPECT_EQ(failure_of([&] { data.read_data_text(); }), FailureNumber::OutOfData);
}

TEST(BuiltInData, TextItems) {
    BuiltInData data = data_of({
        "  plain text   , \t\"quoted, with comma\"  ,\"unclosed, to the end",
        "a,,b,",
        "\"\" , last",
    });
    // The second line gives four items, since a comma with nothing after it still starts an empty
    // one: a, empty, b, empty. A quoted item keeps its comma, and an unclosed quote runs to the
    // line's end.
    for (std::string_view expected :
         {"plain text", "quoted, with comma", "unclosed, to the end", "a", "", "b", "", "", "last"}) {
        EXPECT_EQ(data.read_data_text(), expected);
    }
    EXPECT_EQ(failure_of([&] { data.read_data_text(); }), FailureNumber::OutOfData);
}

TEST(BuiltInData, NumberItems) {
    // Blanks inside a number are dropped, so 1 2 reads as 12, and an empty item reads as 0. The
    // last item is 1E-131 times 1E160, which is 1e29; cut short among its zeros it would read as
    // 0.
    BuiltInData data = data_of({"1, -2.5 ,&H10 , 1 2", "7#, 440%,,\t3E1 \r", "0." + std::string(130, '0') + "1E160"});
    // The last item lies beyond the 128 bytes a number text is read in:
    // data items have no such window.
    for (float expected : {1.0f, -2.5f, 16.0f, 12.0f, 7.0f, 440.0f, 0.0f, 30.0f, 1e29f}) {
        EXPECT_EQ(data.read_data_number(), expected);
    }
    EXPECT_EQ(failure_of([&] { data.read_data_number(); }), FailureNumber::OutOfData);
}

TEST(BuiltInData, NumbersAndTextsMix) {
    BuiltInData data = data_of({"523.3, 12"});
    EXPECT_EQ(data.read_data_text(), "523.3");
    EXPECT_EQ(data.read_data_number(), 12.0f);
}

TEST(BuiltInData, FailuresOfAnItem) {
    struct Case {
        std::string line;
        bool as_number;
        FailureNumber number;
    };
    // 1E39 is beyond float and 1E999 beyond double as well, yet both end as Overflow. 40000%
    // exceeds the 32767 of a 16-bit integer and is a TypeMismatch instead.
    for (const Case& c : {
             Case{"12abc", true, FailureNumber::SyntaxError},
             Case{"abc", true, FailureNumber::SyntaxError},
             Case{"\"12\"", true, FailureNumber::SyntaxError},
             Case{"1 2 x, 3", true, FailureNumber::SyntaxError},
             Case{"\"quoted\" x, 3", false, FailureNumber::SyntaxError},
             Case{"1E39", true, FailureNumber::Overflow},
             Case{"1E999", true, FailureNumber::Overflow},
             Case{"&H-1", true, FailureNumber::Overflow},
             Case{"40000%", true, FailureNumber::TypeMismatch},
         }) {
        BuiltInData data = data_of({c.line});
        // The casts to void give both branches one type, as the conditional operator needs.
        EXPECT_EQ(failure_of([&] { c.as_number ? (void)data.read_data_number() : (void)data.read_data_text(); }),
                  c.number)
            << c.line;
    }
}

TEST(BuiltInData, NoLinesIsOutOfData) {
    BuiltInData data({});
    EXPECT_EQ(failure_of([&] { data.read_data_number(); }), FailureNumber::OutOfData);
}

}  // namespace

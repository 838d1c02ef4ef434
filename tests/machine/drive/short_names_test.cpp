#include "machine/drive/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/dos_text.h"

namespace {

using services::operator""_cp866;

// Names as a directory of these host names shows them, in the order given.
std::vector<std::string> shown(const std::vector<std::string>& host_names) {
    std::vector<std::string> sorted = host_names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> names = machine::assign_short_names(sorted);
    std::vector<std::string> in_given_order;
    in_given_order.reserve(host_names.size());
    for (const std::string& host : host_names) {
        in_given_order.push_back(names[std::find(sorted.begin(), sorted.end(), host) - sorted.begin()]);
    }
    return in_given_order;
}

struct NameCase {
    std::string host;
    std::string shown;
};

class OneName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OneName, IsShownAsItsShortNameOrAnAlias) { EXPECT_EQ(shown({GetParam().host}), std::vector{GetParam().shown}); }

INSTANTIATE_TEST_SUITE_P(
    HostNames, OneName,
    ::testing::Values(
        // Valid 8.3 names once upper case are shown so.
        NameCase{"song.txt", "SONG.TXT"}, NameCase{"README", "README"}, NameCase{"Mixed.Txt", "MIXED.TXT"},
        NameCase{"a", "A"}, NameCase{"12345678.123", "12345678.123"}, NameCase{"song~1.txt", "SONG~1.TXT"},
        NameCase{"it's(1)!.$$$", "IT'S(1)!.$$$"},
        // Long names: six characters, ~1, three of the last extension.
        NameCase{"123456789.txt", "123456~1.TXT"}, NameCase{"abc.defg", "ABC~1.DEF"},
        NameCase{"Long file name.text", "LONGFI~1.TEX"}, NameCase{"archive.tar.gz", "ARCHIV~1.GZ"},
        NameCase{"a.b.c", "AB~1.C"}, NameCase{"name.", "NAME~1"}, NameCase{"my song.txt", "MYSONG~1.TXT"},
        // Characters a short name cannot hold become '_'.
        NameCase{"a+b,c;d=e[f]g.txt", "A_B_C_~1.TXT"}, NameCase{"tab\there", "TAB_HE~1"},
        // UTF-8 names in code page 866, upper case as Latin ones are.
        NameCase{"песня.txt", std::string("ПЕСНЯ.TXT"_cp866)}, NameCase{"Ёлка", std::string("ЁЛКА"_cp866)},
        NameCase{"очень длинное имя.txt", std::string("ОЧЕНЬД~1.TXT"_cp866)},
        NameCase{"Ода к радости.txt", std::string("ОДАКРА~1.TXT"_cp866)},
        NameCase{"Ўсё їжак.є", std::string("ЎСЁЇЖА~1.Є"_cp866)},
        // Characters code page 866 lacks, and bytes that are no UTF-8.
        NameCase{"日本.txt", "__~1.TXT"}, NameCase{"naïve.txt", "NA_VE~1.TXT"}, NameCase{"\xff\xfe.txt", "__~1.TXT"},
        NameCase{"☺.txt", "_~1.TXT"}));

struct DirectoryCase {
    std::vector<std::string> hosts;
    std::vector<std::string> shown;
};

class OneDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(OneDirectory, GivesEveryNameItsOwn) { EXPECT_EQ(shown(GetParam().hosts), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(HostNames, OneDirectory,
                         ::testing::Values(
                             // Names that differ only in case: the first in byte order keeps the name.
                             DirectoryCase{{"song.txt", "Song.txt"}, {"SONG~1.TXT", "SONG.TXT"}},
                             DirectoryCase{{"песня.txt", "Песня.txt"},
                                           {std::string("ПЕСНЯ~1.TXT"_cp866), std::string("ПЕСНЯ.TXT"_cp866)}},
                             DirectoryCase{{"readme", "Readme", "README"}, {"README~2", "README~1", "README"}},
                             // Numbered in the order of the host names.
                             DirectoryCase{{"longname2.txt", "longname1.txt"}, {"LONGNA~2.TXT", "LONGNA~1.TXT"}},
                             // A file whose own name looks like an alias keeps it.
                             DirectoryCase{{"longname1.txt", "longname2.txt", "longna~1.txt"},
                                           {"LONGNA~2.TXT", "LONGNA~3.TXT", "LONGNA~1.TXT"}},
                             // Other extensions, other aliases.
                             DirectoryCase{{"longname1.abc", "longname1.xyz"}, {"LONGNA~1.ABC", "LONGNA~1.XYZ"}},
                             // Bases that agree in their first six characters share the numbers.
                             DirectoryCase{{"abcdefgh1.txt", "abcdefzz1.txt"}, {"ABCDEF~1.TXT", "ABCDEF~2.TXT"}}));

TEST(ShortNames, NumbersPastNineShortenTheName) {
    std::vector<std::string> hosts;
    for (char c = 'a'; c <= 'k'; ++c) hosts.push_back(std::string("longname_") + c + ".txt");
    std::vector<std::string> names = shown(hosts);
    EXPECT_EQ(names[0], "LONGNA~1.TXT");
    EXPECT_EQ(names[8], "LONGNA~9.TXT");
    EXPECT_EQ(names[9], "LONGN~10.TXT");
    EXPECT_EQ(names[10], "LONGN~11.TXT");
}

}  // namespace

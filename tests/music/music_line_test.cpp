/*
 * Checks how one line of music is cut into tokens at its commas, and which lines are refused. A
 * table pairs each line with its expected tokens or with none for a refusal, and a second test
 * reuses one list to show that nothing of an earlier line stays in it. The splitter judges only
 * the shape of a line, so names, numbers and other text all pass as tokens.
 */
#include "music/music_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// A line of count tokens "1", "2", ...
std::string numbered_tokens(int count) {
    std::string line;
    for (int i = 1; i <= count; ++i) {
        // The comma goes before each token but the first, so the line has no end commas unless a
        // case adds them.
        if (i > 1) line += ',';
        line += std::to_string(i);
    }
    return line;
}

Tokens numbered(int count) {
    Tokens tokens;
    for (int i = 1; i <= count; ++i) tokens.push_back(std::to_string(i));
    return tokens;
}

struct Case {
    const char* what;
    std::string line;
    std::optional<Tokens> tokens;  // none: the line is refused
};

TEST(SplitMusicLine, TokensOrRefusal) {
    // The results fit one pass in a fixed order: outer spaces go, then outer commas, then each
    // token is trimmed. So "1, ,," loses its end commas and becomes "1, ", whose second token
    // trims to an empty one. In "  ,  " nothing is left, and the line is refused.
    const Case cases[] = {
        {"commas at both ends", ",,100,200,,", Tokens{"100", "200"}},
        {"spaces around tokens", " A , B ", Tokens{"A", "B"}},
        {"one token", "A", Tokens{"A"}},
        {"one token between commas and spaces", " , A ,", Tokens{"A"}},
        {"two commas in a row", "100,,200", std::nullopt},
        {"a space between two commas is an empty token", "100, ,200", Tokens{"100", "", "200"}},
        {"inner spaces stay", "a b, c  d", Tokens{"a b", "c  d"}},
        {"a tab is not a space", "\t100,200\t", Tokens{"\t100", "200\t"}},
        {"a tab alone is a token", "\t", Tokens{"\t"}},
        {"128 tokens", numbered_tokens(128), numbered(128)},
        {"128 tokens and end commas", ",," + numbered_tokens(128) + ",", numbered(128)},
        {"129 tokens", numbered_tokens(129), std::nullopt},
        {"empty", "", std::nullopt},
        {"spaces only", "   ", std::nullopt},
        {"commas only", ",,,", std::nullopt},
        {"a comma between spaces", "  ,  ", std::nullopt},
        {"end commas after a space leave an empty token", "1, ,,", Tokens{"1", ""}},
        {"anything is a token", "#5,&H54B,x=1", Tokens{"#5", "&H54B", "x=1"}},
        {"a line of the longest length", std::string(32765, 'a') + ",b", Tokens{std::string(32765, 'a'), "b"}},
        {"the longest line, one token", std::string(32767, 'a'), Tokens{std::string(32767, 'a')}},
    };
    for (const auto& c : cases) {
        music::TokenList list;
        const bool split = music::split_music_line(c.line, list);
        ASSERT_EQ(split, c.tokens.has_value()) << c.what;
        // After a refusal the contents of the list are left unchecked.
        if (split) {
            EXPECT_EQ(list.tokens, *c.tokens) << c.what;
        }
    }
}

TEST(SplitMusicLine, EachLineReplacesTheTokensOfTheLastOne) {
    // The same list serves both calls; if the second one appended, it would hold 129 tokens
    // instead of one.
    music::TokenList list;
    ASSERT_TRUE(music::split_music_line(numbered_tokens(128), list));
    ASSERT_TRUE(music::split_music_line("7", list));
    EXPECT_EQ(list.tokens, Tokens{"7"});
}

}  // namespace

#pragma once

#include <string_view>

#include "music/token_list.h"

namespace music {

// Splits a music line at its commas into the tokens, each without its spaces
// at both ends; commas at the start and end of the line do not count. False
// for a line with no token, two commas in a row, or more tokens than the
// list holds; the list is then not to be used. The line is one as read, of
// at most 32767 bytes.
bool split_music_line(std::string_view line, TokenList& tokens);

enum class TokenKind {
    Number,   // starts with a digit
    Name,     // starts with a Latin letter: a variable's name
    Neither,  // anything else, which the player refuses
};

// What a music token is, told by its first character alone. An empty token
// has no first character: that failure is raised.
TokenKind token_kind(std::string_view token);

}  // namespace music

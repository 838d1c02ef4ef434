#include "music/music_line.h"

#include <cstdint>
#include <string>

#include "music/variable_line.h"
#include "services/text_operations.h"

namespace music {

bool split_music_line(std::string_view line, TokenList& tokens) {
    const std::string trimmed = services::trim_spaces(line);
    const std::string_view text(trimmed);
    const auto first = text.find_first_not_of(',');
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(',');
    // The spaces of a token are dropped only once it is cut out, so
    // "1, ,2" holds an empty token while "1,,2" is refused.
    const std::string_view body = text.substr(first, last - first + 1);
    if (body.find(",,") != std::string_view::npos) return false;

    tokens.tokens.clear();
    // Positions count from 1; a line as read has at most 32767 bytes, so
    // each fits the 16 bits of middle_part.
    std::size_t start = 1;
    for (;;) {
        if (tokens.tokens.size() == TokenList::capacity) return false;
        const auto comma = body.find(',', start - 1);
        const std::size_t end = comma == std::string_view::npos ? body.size() + 1 : comma + 1;
        tokens.tokens.push_back(services::trim_spaces(
            services::middle_part(body, static_cast<std::int16_t>(start), static_cast<std::int16_t>(end - start))));
        if (comma == std::string_view::npos) return true;
        start = end + 1;
    }
}

TokenKind token_kind(std::string_view token) {
    int code = services::first_code(token);
    if (code >= '0' && code <= '9') return TokenKind::Number;
    return is_latin_letter(code) ? TokenKind::Name : TokenKind::Neither;
}

}  // namespace music

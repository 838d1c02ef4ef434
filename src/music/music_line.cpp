#include "music/music_line.h"

#include <string>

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
    std::size_t start = 0;
    for (;;) {
        if (tokens.tokens.size() == TokenList::capacity) return false;
        const auto comma = body.find(',', start);
        tokens.tokens.push_back(services::trim_spaces(body.substr(start, comma - start)));
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

}  // namespace music

#pragma once

#include <string>
#include <vector>

namespace music {

// The tokens of one music line, at most 128.
struct TokenList {
    static constexpr std::size_t capacity = 128;
    std::vector<std::string> tokens;
};

}  // namespace music

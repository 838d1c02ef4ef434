#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music {

struct Variable {
    std::string name;
    std::int16_t value = 0;
};

// The named values of one music file, in file order, at most 256.
struct VariableTable {
    static constexpr std::size_t capacity = 256;
    std::vector<Variable> entries;
};

}  // namespace music

#pragma once

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "flow/directory_listing.h"
#include "machine/virtual/virtual_machine.h"
#include "services/console.h"

namespace testing_support {

// The trimmed screen row of cells printed side by side.
inline std::string cells_row(std::initializer_list<std::string_view> cells) {
    std::string row;
    for (auto cell : cells) row += cell;
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// What the listing left on the screen: the rows down to the last one
// written, the free-space line, whose figure the host decides, as "FREE".
inline std::vector<std::string> listed_rows(const vm::VirtualMachine& pc) {
    std::vector<std::string> rows = pc.screen_text();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    static const std::regex free_line(R"( \d+ Bytes free)");
    if (!rows.empty() && std::regex_match(rows.back(), free_line)) rows.back() = "FREE";
    return rows;
}

}  // namespace testing_support

#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "flow/directory_listing.h"
#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "services/failure.h"

namespace testing_support {

// Lists the pattern; the failure that ended the listing, if one did.
inline std::optional<services::FailureNumber> listing_failure(services::Console& console, machine::DosServices& dos,
                                                              std::string_view pattern) {
    try {
        flow::list_directory(console, dos, pattern);
    } catch (const services::Failure& failure) {
        return failure.number();
    }
    return std::nullopt;
}

// The trimmed screen row of cells printed side by side.
inline std::string cells_row(std::initializer_list<std::string_view> cells) {
    std::string row;
    for (auto cell : cells) row += cell;
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The screen rows down to the last one written.
inline std::vector<std::string> written_rows(const vm::VirtualMachine& pc) {
    std::vector<std::string> rows = pc.screen_text();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// Those rows with each free-space line, whose figure the host decides, as
// "FREE".
inline std::vector<std::string> listed_rows(const vm::VirtualMachine& pc) {
    std::vector<std::string> rows = written_rows(pc);
    static const std::regex free_line(R"( \d+ Bytes free)");
    for (auto& row : rows) {
        if (std::regex_match(row, free_line)) row = "FREE";
    }
    return rows;
}

}  // namespace testing_support

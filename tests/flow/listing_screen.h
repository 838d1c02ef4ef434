#pragma once

#include <algorithm>
#include <optional>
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
    constexpr std::string_view start = " ", end = " Bytes free";
    for (auto& row : rows) {
        if (row.size() <= start.size() + end.size() || !row.starts_with(start) || !row.ends_with(end)) continue;
        std::string_view figure = std::string_view(row).substr(start.size(), row.size() - start.size() - end.size());
        if (std::all_of(figure.begin(), figure.end(), [](char c) { return c >= '0' && c <= '9'; })) row = "FREE";
    }
    return rows;
}

}  // namespace testing_support

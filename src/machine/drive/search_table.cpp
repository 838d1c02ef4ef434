/*
 * Keeps the full results of up to eight searches, while the program's record carries only a search
 * number and the index of the entry to give next. start stores the results and fills in the first
 * entry; next finds the search again by the record's number. The position lives in the record
 * alone, so copies of a record advance independently.
 */
#include "machine/drive/search_table.h"

#include <algorithm>

namespace machine {

namespace {

// A ninth search pushes out the oldest, whose records then find nothing more.
constexpr std::size_t searches_kept = 8;
constexpr std::size_t number_at = 0;  // in the reserved bytes
constexpr std::size_t index_at = 4;

void store(SearchRecord& record, std::size_t at, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k) record.reserved[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

std::uint32_t load(const SearchRecord& record, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(record.reserved[at + k]) << (8 * k);
    return value;
}

}  // namespace

void SearchTable::start(SearchRecord& record, std::vector<FoundEntry> entries) {
    if (searches_.size() == searches_kept) searches_.pop_front();
    // Never 0, so that a record no search has filled matches none.
    if (++last_number_ == 0) ++last_number_;
    searches_.push_back({last_number_, std::move(entries)});
    // Puts entry 0 without a check, so the entries must not be empty.
    put(record, searches_.back(), 0);
}

bool SearchTable::next(SearchRecord& record) {
    std::uint32_t number = load(record, number_at);
    if (number == 0) return false;  // a record no search has filled
    auto search =
        std::find_if(searches_.begin(), searches_.end(), [number](const Search& s) { return s.number == number; });
    if (search == searches_.end()) return false;
    std::uint32_t index = load(record, index_at);
    // The index comes from memory the program can change, so it is checked before use. Once one
    // record runs past the end the search is dropped, for its copies too.
    if (index >= search->entries.size()) {
        searches_.erase(search);
        return false;
    }
    put(record, *search, index);
    return true;
}

void SearchTable::put(SearchRecord& record, const Search& search, std::uint32_t index) {
    const FoundEntry& entry = search.entries[index];
    store(record, number_at, search.number);
    store(record, index_at, index + 1);
    record.attribute = entry.attribute;
    record.time = entry.stamp.time;
    record.date = entry.stamp.date;
    record.size = entry.size;
    record.name.fill('\0');
    // Copies at most one character less than the field holds, so a zero byte always ends the name.
    std::copy_n(entry.name.begin(), std::min(entry.name.size(), record.name.size() - 1), record.name.begin());
}

}  // namespace machine

#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "machine/dos_services.h"
#include "machine/drive/directory_search.h"

namespace machine {

// The searches under way. As DOS does, a search keeps its place in the
// reserved bytes of its own search record, so that several records can each
// go their own way: there the record holds the search's number and the
// index of its next entry; the entries found stay here. Only the latest few
// searches are kept, since DOS is never told that a search was given up.
class SearchTable {
public:
    // Puts the first entry into the record; there is at least one.
    void start(SearchRecord& record, std::vector<FoundEntry> entries);
    // Puts the record's next entry into it; false when there is none.
    bool next(SearchRecord& record);

private:
    struct Search {
        std::uint32_t number = 0;
        std::vector<FoundEntry> entries;
    };

    void put(SearchRecord& record, const Search& search, std::uint32_t index);

    std::deque<Search> searches_;
    std::uint32_t last_number_ = 0;
};

}  // namespace machine

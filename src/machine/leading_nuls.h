#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace machine {

// How many of the bytes, from the first, are NULs; eight at a time while
// all are, for files that hold gigabytes of them.
inline std::size_t leading_nuls(std::span<const std::uint8_t> bytes) {
    std::size_t count = 0;
    for (std::uint64_t word = 0; bytes.size() - count >= sizeof word; count += sizeof word) {
        std::memcpy(&word, bytes.data() + count, sizeof word);
        if (word != 0) break;
    }
    while (count < bytes.size() && bytes[count] == 0) ++count;
    return count;
}

}  // namespace machine

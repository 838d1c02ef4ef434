/*
 * Hands out the lowest free number by refilling emptied slots, and gets from a number back to its
 * slot by subtracting first_handle. The vector may grow in add, which moves the slots, so a
 * pointer from find must not be kept across an add.
 */
#include "machine/drive/handle_table.h"

#include <algorithm>
#include <limits>

namespace machine {

namespace {
// Numbers 5 to 65535, so 65531 slots; within that the cast in add loses nothing.
constexpr std::size_t most_handles = std::numeric_limits<std::uint16_t>::max() - HandleTable::first_handle + 1;
}  // namespace

std::optional<std::uint16_t> HandleTable::add(OpenHandle handle) {
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const auto& slot) { return !slot.has_value(); });
    if (free == slots_.end()) {
        if (slots_.size() == most_handles) return std::nullopt;
        free = slots_.emplace(slots_.end());
    }
    free->emplace(std::move(handle));
    return static_cast<std::uint16_t>(first_handle + (free - slots_.begin()));
}

OpenHandle* HandleTable::find(std::uint16_t handle) {
    if (handle < first_handle) return nullptr;
    std::size_t at = handle - first_handle;
    if (at >= slots_.size()) return nullptr;
    auto& slot = slots_[at];
    return slot ? &*slot : nullptr;
}

bool HandleTable::remove(std::uint16_t handle) {
    OpenHandle* open = find(handle);
    if (open == nullptr) return false;
    // Emptied, not erased, so later handles keep their numbers: with 5, 6 and 7 open, closing 6
    // leaves a gap, and closing 7 then trims both slots.
    slots_[handle - first_handle].reset();
    while (!slots_.empty() && !slots_.back()) slots_.pop_back();
    return true;
}

}  // namespace machine

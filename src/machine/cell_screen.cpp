/*
 * Keeps characters and attributes in two parallel arrays, row after row, and changes both over the
 * same range. Rows and columns count from 1. Text that starts off the screen is dropped, while row
 * ranges are cut to the part that is on it.
 */
#include "machine/cell_screen.h"

#include <algorithm>
#include <cstring>

namespace machine {

// attributes_ takes its size from bytes_, so bytes_ must stay declared before it.
CellScreen::CellScreen(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      bytes_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ' '),
      attributes_(bytes_.size(), blank_attribute) {}

void CellScreen::put(int row, int column, std::string_view bytes, std::uint8_t attribute) {
    if (!valid_row(row) || column < 1 || column > columns_) return;
    // Text is cut at the right edge and never wraps: from column 78 of 80, three bytes fit.
    std::size_t room = static_cast<std::size_t>(columns_ - column + 1);
    std::size_t count = std::min(room, bytes.size());
    std::size_t at = index(row, column);
    std::memcpy(bytes_.data() + at, bytes.data(), count);
    std::fill_n(attributes_.begin() + static_cast<std::ptrdiff_t>(at), count, attribute);
}

void CellScreen::scroll_up(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    std::size_t width = static_cast<std::size_t>(columns_);
    std::size_t moved = static_cast<std::size_t>(bottom - top) * width;
    // Source and target overlap by all but one row, which memmove allows and memcpy does not. With
    // top equal to bottom nothing moves and the row is only blanked.
    std::memmove(bytes_.data() + index(top, 1), bytes_.data() + index(top, 1) + width, moved);
    std::memmove(attributes_.data() + index(top, 1), attributes_.data() + index(top, 1) + width, moved);
    blank(bottom, bottom, attribute);
}

void CellScreen::blank(int top, int bottom, std::uint8_t attribute) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    std::size_t from = index(top, 1);
    std::size_t count = static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(columns_);
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), count, ' ');
    std::fill_n(attributes_.begin() + static_cast<std::ptrdiff_t>(from), count, attribute);
}

std::string_view CellScreen::row_bytes(int row) const {
    if (!valid_row(row)) return {};
    return std::string_view(bytes_).substr(index(row, 1), static_cast<std::size_t>(columns_));
}

}  // namespace machine

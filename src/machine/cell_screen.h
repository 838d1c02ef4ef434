#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/text_screen.h"

namespace machine {

// A text screen held in memory: the video buffer of the PC. Used as it is
// where no terminal shows the screen, and as the picture a terminal mirrors.
class CellScreen : public TextScreen {
public:
    static constexpr std::uint8_t blank_attribute = normal_attribute;

    CellScreen(int columns, int rows);

    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    void put(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
    void scroll_up(int top, int bottom, std::uint8_t attribute) override;
    void blank(int top, int bottom, std::uint8_t attribute) override;
    CellPosition cursor_position() const override { return cursor_; }
    void set_cursor_position(CellPosition position) override { cursor_ = position; }
    CursorShape cursor_shape() const override { return shape_; }
    void set_cursor_shape(CursorShape shape) override { shape_ = shape; }
    void bell() override { ++bells_; }

    std::uint8_t byte_at(int row, int column) const { return bytes_[index(row, column)]; }
    std::uint8_t attribute_at(int row, int column) const { return attributes_[index(row, column)]; }
    // The code page 866 bytes of one row.
    std::string_view row_bytes(int row) const;
    int bell_count() const { return bells_; }

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }
    bool valid_row(int row) const { return row >= 1 && row <= rows_; }

    int columns_;
    int rows_;
    std::string bytes_;
    std::vector<std::uint8_t> attributes_;
    CellPosition cursor_;
    CursorShape shape_ = CursorShape::Underline;
    int bells_ = 0;
};

}  // namespace machine

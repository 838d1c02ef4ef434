#pragma once

#include <cstdint>
#include <string_view>

namespace machine {

// Light grey on black: the attribute of text the program writes and of a
// cleared screen.
inline constexpr std::uint8_t normal_attribute = 0x07;

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

struct CellPosition {
    int row = 1;     // 1-based
    int column = 1;  // 1-based

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The text-mode display: a grid of code page 866 bytes with attributes, one
// hardware cursor. Rows and columns count from 1.
class TextScreen {
public:
    virtual ~TextScreen() = default;

    virtual int columns() const = 0;
    virtual int rows() const = 0;

    // Writes the bytes into consecutive cells of one row from (row, column);
    // whatever passes the right edge is dropped.
    virtual void put(int row, int column, std::string_view bytes, std::uint8_t attribute) = 0;
    // Rows top + 1 .. bottom move up by one; row bottom is blanked.
    virtual void scroll_up(int top, int bottom, std::uint8_t attribute) = 0;
    // Rows top .. bottom become blanks.
    virtual void blank(int top, int bottom, std::uint8_t attribute) = 0;

    virtual CellPosition cursor_position() const = 0;
    virtual void set_cursor_position(CellPosition position) = 0;
    virtual CursorShape cursor_shape() const = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;

    virtual void bell() = 0;
};

}  // namespace machine

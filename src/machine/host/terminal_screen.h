#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cell_screen.h"
#include "machine/host/terminal.h"
#include "machine/text_screen.h"

namespace host {

// The text screen shown on the terminal. The program writes into cells in
// memory; refresh() sends the cells that changed since the last one, so a
// status row redrawn every tick costs the terminal only what really moved.
class TerminalScreen : public machine::TextScreen {
public:
    // The characters are chosen for the locale in force now.
    TerminalScreen(Terminal& terminal, int columns, int rows);
    ~TerminalScreen() override;

    int columns() const override { return cells_.columns(); }
    int rows() const override { return cells_.rows(); }
    void put(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
    void scroll_up(int top, int bottom, std::uint8_t attribute) override;
    void blank(int top, int bottom, std::uint8_t attribute) override;
    machine::CellPosition cursor_position() const override { return cells_.cursor_position(); }
    void set_cursor_position(machine::CellPosition position) override;
    machine::CursorShape cursor_shape() const override { return cells_.cursor_shape(); }
    void set_cursor_shape(machine::CursorShape shape) override;
    void bell() override;

    // Runs before every change the program makes to what the terminal
    // would show; nothing at first.
    void on_change(std::function<void()> hook) { on_change_ = std::move(hook); }

    // Brings the terminal up to date now; nothing at all when no cell, the
    // cursor's place nor its shape changed since the last time.
    void refresh();
    // Brings it up to date unless that was done only a moment ago: the
    // program polls far more often than anyone can see.
    void refresh_if_due();
    // The terminal lost its picture (it was resized, or given to the shell
    // for a while): every cell goes out again at the next refresh.
    void redraw();

    // Column 1 of the row below the last one with text (or below the
    // cursor, if that is lower): where a shell would go on after a run cut
    // short. The row may be one past the last.
    machine::CellPosition below_text() const;

private:
    struct Characters;  // the curses cell for each byte
    // Hands curses the cells of a row that differ from what it was given;
    // whether there were any.
    bool send_row(int row, int width);
    void note_change();
    std::string rows_text(int top, int bottom) const;
    std::size_t cell_index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cells_.columns()) +
               static_cast<std::size_t>(column - 1);
    }

    Terminal& terminal_;
    std::function<void()> on_change_;
    std::unique_ptr<Characters> characters_;
    machine::CellScreen cells_;  // what the program has written
    std::string sent_bytes_;     // what curses has been given
    bool changed_ = true;
    bool redraw_ = false;
    std::optional<machine::CursorShape> shown_shape_;  // the shape last shown; none when not known
    std::chrono::steady_clock::time_point last_refresh_{};
};

}  // namespace host

#pragma once

#include <cstddef>

#include "services/console.h"
#include "services/line_editor.h"

namespace services {

// The line being typed, as it stands on the screen from the cell where its
// prompt ended, continuing on the rows below. Everything goes to the screen,
// also while standard output is redirected; when nothing is to be shown
// (both standard streams redirected) it does nothing at all.
class LineDisplay {
public:
    LineDisplay(Console& console, bool shown) : console_(console), shown_(shown) {}

    // Takes over the cursor where the prompt left it.
    void start(const LineEditor& editor) { place_cursor(editor); }
    // Follows an editing step: redraws from its first changed position and
    // puts the cursor on the cell of the editing position.
    void follow(const LineEditor& editor, const Edit& edit);

    void show_cursor(bool insert_mode);
    void hide_cursor();

    // After Enter: the next output starts on the row below the cursor.
    void end_line();
    // Before a break: the cursor goes past the end of the text.
    void pass_text_end(const LineEditor& editor);

private:
    struct Cell {
        int row;
        int column;
    };

    Cell cell_of(std::size_t position) const;
    bool on_screen(Cell cell) const;
    void place_cursor(const LineEditor& editor);
    void wrap_onto_next_row(const LineEditor& editor);

    Console& console_;
    bool shown_;
    // The text position on whose cell the console's cursor stands (in the
    // full-row state, the cell after the row's last).
    std::size_t at_ = 0;
};

}  // namespace services

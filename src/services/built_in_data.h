#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// The program's built-in data: lines of comma-separated items, read one item
// at a time from the first item of the first line onwards. The end of a line
// ends its last item; the next read goes on with the next line.
class BuiltInData {
public:
    explicit BuiltInData(std::span<const std::string_view> lines);

    // The next item as a number, rounded to single precision. Raises Out of
    // DATA past the last item, Syntax error when something other than a
    // comma or the line's end follows the number, and Overflow or Type
    // mismatch as reading a number does (beyond the single range is Overflow).
    float read_data_number();

    // The next item as text: between double quotes (up to the line's end
    // when the closing one is missing), or else up to the next comma without
    // its trailing spaces. Raises Out of DATA and Syntax error as above.
    std::string read_data_text();

private:
    // The rest of the current line from the next item on, blanks before it
    // skipped; Out of DATA when there is no item left.
    std::string_view next_item();
    // Moves past the item that ends at `end` (an offset into the current
    // line) and the comma after it, or on to the next line.
    void pass_item(std::size_t end);

    std::vector<std::string> lines_;
    std::size_t line_ = 0;
    std::size_t at_ = 0;
};

}  // namespace services

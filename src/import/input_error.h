#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace importer {

// A fault in the input, with where it is: a line and column of a text
// input (both from 1), or a byte offset of a binary one.
class InputError : public std::runtime_error {
public:
    InputError(int line, int column, const std::string& what)
        : std::runtime_error(what), line_(line), column_(column) {}
    static InputError at_byte(std::size_t offset, const std::string& what) {
        InputError error(0, 0, what);
        error.offset_ = offset;
        return error;
    }

    // "song.rtttl:3:14: what is wrong", or "song.mid: byte 22: ..." for a
    // binary input.
    std::string located(const std::string& input_name) const {
        if (line_ == 0) return input_name + ": byte " + std::to_string(offset_) + ": " + what();
        return input_name + ":" + std::to_string(line_) + ":" + std::to_string(column_) + ": " + what();
    }

private:
    int line_ = 0;
    int column_ = 0;
    std::size_t offset_ = 0;
};

}  // namespace importer

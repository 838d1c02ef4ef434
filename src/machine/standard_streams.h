#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace machine {

// Standard input and output as DOS hands them to a program: either the
// console device or something redirected (a file, a pipe).
class StandardStreams {
public:
    virtual ~StandardStreams() = default;

    virtual bool input_is_console() const = 0;
    virtual bool output_is_console() const = 0;

    // Whether read_input_byte would answer at once (with a byte or with the
    // end); never waits for long.
    virtual bool input_ready() = 0;
    // One byte of standard input; nothing once the input has ended.
    virtual std::optional<std::uint8_t> read_input_byte() = 0;
    virtual void write_output(std::string_view bytes) = 0;
};

}  // namespace machine

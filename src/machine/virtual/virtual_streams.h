#pragma once

#include <cstddef>
#include <string>

#include "machine/standard_streams.h"

namespace vm {

// Standard streams a test can redirect: input from given bytes, output into
// a capture the test reads.
class VirtualStreams : public machine::StandardStreams {
public:
    void redirect_input(std::string bytes) {
        input_redirected_ = true;
        input_ = std::move(bytes);
        read_ = 0;
    }
    void redirect_output() { output_redirected_ = true; }
    const std::string& output() const { return output_; }

    bool input_is_console() const override { return !input_redirected_; }
    bool output_is_console() const override { return !output_redirected_; }
    bool input_ready() override { return true; }  // a file: a byte or its end, at once
    std::optional<std::uint8_t> read_input_byte() override;
    void write_output(std::string_view bytes) override { output_.append(bytes); }

private:
    bool input_redirected_ = false;
    bool output_redirected_ = false;
    std::string input_;
    std::size_t read_ = 0;
    std::string output_;
};

}  // namespace vm

#pragma once

#include "machine/host/signal_watch.h"
#include "machine/standard_streams.h"

namespace host {

// File descriptors 0 and 1: the console when they are terminals.
class HostStreams : public machine::StandardStreams {
public:
    explicit HostStreams(SignalWatch& signals);

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    std::optional<std::uint8_t> read_input_byte() override;
    void write_output(std::string_view bytes) override;

private:
    SignalWatch& signals_;
    bool input_is_console_;
    bool output_is_console_;
};

}  // namespace host

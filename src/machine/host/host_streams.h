#pragma once

#include "machine/host/host_clock.h"
#include "machine/host/signal_watch.h"
#include "machine/host/terminal_screen.h"
#include "machine/standard_streams.h"

namespace host {

// File descriptors 0 and 1: the console when they are terminals.
class HostStreams : public machine::StandardStreams {
public:
    HostStreams(SignalWatch& signals, const HostClock& clock);

    // The screen to bring up to date before input is waited for, as the
    // keyboard does; none when there is no terminal.
    void show_while_waiting(TerminalScreen* screen) { screen_ = screen; }

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    bool input_ready() override;
    std::optional<std::uint8_t> read_input_byte() override;
    void write_output(std::string_view bytes) override;

private:
    SignalWatch& signals_;
    const HostClock& clock_;
    TerminalScreen* screen_ = nullptr;
    bool input_is_console_;
    bool output_is_console_;
};

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the program opens later takes its place: a closed input then
// reads as at its end, a closed output drops what is written. Call it
// before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace host

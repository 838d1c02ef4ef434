#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "machine/host/idle_wait.h"
#include "machine/host/signal_watch.h"
#include "machine/host/terminal_screen.h"
#include "machine/standard_streams.h"

namespace host {

// File descriptors 0 and 1: the console when they are terminals. Output
// into a file or a pipe is gathered and written in large pieces: whenever
// the program waits (for input, for a tick), at the end, and when the
// buffer is full, and before the process dies of a crash. A terminal gets
// every write at once.
//
// Output that cannot be written (a full disk, a reader gone) is not
// dropped in silence: the first failed write is noted, everything after it
// is dropped, and the failure handler is told, once.
class HostStreams : public machine::StandardStreams {
public:
    HostStreams(SignalWatch& signals, IdleWait& idle);
    ~HostStreams() override;
    HostStreams(const HostStreams&) = delete;
    HostStreams& operator=(const HostStreams&) = delete;

    // The screen to bring up to date before input is waited for, as the
    // keyboard does, and before output is gathered, so that what the
    // screen shows and what is written reach a terminal they share in the
    // order they were made; none when there is no terminal.
    void show_while_waiting(TerminalScreen* screen) { screen_ = screen; }

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    bool input_ready() override;
    std::optional<std::uint8_t> read_input_byte() override;
    void write_output(std::string_view bytes) override;
    // Writes out what is gathered.
    void flush_output();
    // Writes out what is gathered as far as a reader takes it within the
    // bound, and drops the rest: an end that must not wait for a reader
    // that has stopped reading.
    void flush_output_within(std::chrono::milliseconds bound);

    // Called with errno at the first write to standard output that fails.
    void on_write_failure(std::function<void(int error)> handler) { write_failed_ = std::move(handler); }
    // The errno of the first failed write; 0 while every write has gone out.
    int write_error() const { return write_error_; }

    static constexpr std::size_t buffer_bytes = 65536;

private:
    std::string_view unwritten() const;
    void forget_gathered();
    void write_all(std::string_view bytes);
    // As much of bytes as one write takes; 0 when nothing can be written.
    std::size_t write_some(std::string_view bytes);
    void note_write_error(int error);

    SignalWatch& signals_;
    IdleWait& idle_;
    // Output gathered, and how much of it is written already: counts the
    // crash guard reads too, so that a crash loses none of it.
    std::unique_ptr<char[]> gathered_;
    std::atomic<std::size_t> gathered_length_{0};
    std::atomic<std::size_t> written_{0};
    TerminalScreen* screen_ = nullptr;
    std::function<void(int error)> write_failed_;
    int write_error_ = 0;
    bool input_is_console_;
    bool output_is_console_;
};

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the program opens later takes its place: a closed input then
// reads as at its end, a closed output drops what is written. Call it
// before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace host

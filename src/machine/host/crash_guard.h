#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>

// When the process dies of a fault (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, a
// sanitizer's report...) or of another signal that dumps a core (SIGXCPU,
// SIGXFSZ...: the signal table's), the terminal is given back first and
// whatever redirected output and standard error held comes out. Only async-signal-safe work happens then,
// so everything it needs is prepared beforehand, here.
namespace host::crash_guard {

// Takes those signals; the actions they had before still run after.
void install();

// The terminal on fd goes back to shell_modes, with reset sent to it (a
// string of at most 1 KB: cursor, colours, keypad).
void arm_terminal(int fd, const termios& shell_modes, std::string_view reset);
void disarm_terminal();

// Standard error is held in held_fd; real_fd is where it belongs.
void arm_stderr(int real_fd, int held_fd);
void disarm_stderr();

// Output gathered for a file or a pipe: bytes[written, length) is still to
// be written to fd. The two counts are kept up to date by the owner; the
// guard writes out what they say as far as a reader takes it in time.
void arm_output(int fd, const char* bytes, const std::atomic<std::size_t>& written,
                const std::atomic<std::size_t>& length);
void disarm_output();

// Writes all the bytes to fd, going on after interruptions, until done or
// the write fails. Async-signal-safe.
void write_all(int fd, const char* bytes, std::size_t length);

// Writes to fd as much of the bytes as a reader takes within the bound,
// never blocking in a write, and gives how many it wrote. Async-signal-safe.
std::size_t write_within(int fd, const char* bytes, std::size_t length, std::chrono::milliseconds bound);

// Writes out what standard error held, from the start of held_fd, to fd.
// Async-signal-safe.
void copy_held(int held_fd, int fd);

}  // namespace host::crash_guard

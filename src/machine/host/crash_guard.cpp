#include "machine/host/crash_guard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "machine/host/signal_table.h"

// Present only in a sanitizer build: lets the guard run after a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace host::crash_guard {

namespace {

using signal_table::Treatment;

// Every signal the table gives the guard, with its treatment and the
// action it had before.
constexpr bool guarded(Treatment treatment) { return !signal_table::noted(treatment); }
struct sigaction previous_actions[NSIG];
Treatment treatments[NSIG];

// Written only while disarmed; the flags tell the handler what is ready.
std::atomic<int> terminal_armed{0};
int terminal_fd = -1;
termios terminal_modes{};
char reset_bytes[1024];
std::size_t reset_length = 0;

std::atomic<int> output_armed{0};
int output_fd = -1;
const char* output_bytes = nullptr;
const std::atomic<std::size_t>* output_written = nullptr;
const std::atomic<std::size_t>* output_length = nullptr;
// A reader that has stopped reading must not keep the process from dying.
constexpr std::chrono::milliseconds output_bound{50};

std::atomic<int> stderr_armed{0};
int real_stderr = -1;
int held_stderr = -1;

void give_back() {
    if (terminal_armed.exchange(0) != 0) {
        write_all(terminal_fd, reset_bytes, reset_length);
        tcsetattr(terminal_fd, TCSADRAIN, &terminal_modes);
    }
    if (output_armed.exchange(0) != 0) {
        std::size_t from = output_written->load();
        std::size_t to = output_length->load();
        if (from < to) write_within(output_fd, output_bytes + from, to - from, output_bound);
    }
    if (stderr_armed.exchange(0) != 0) {
        dup2(real_stderr, STDERR_FILENO);
        copy_held(held_stderr, STDERR_FILENO);
    }
}

void on_fault(int number, siginfo_t* info, void*) {
    give_back();
    sigaction(number, &previous_actions[number], nullptr);
    // A fault of the program comes back when the handler returns, now to
    // the earlier action; anything else, and a fault sent by someone, must
    // be raised again.
    bool comes_back = treatments[number] == Treatment::fault && info != nullptr && info->si_code > 0;
    if (!comes_back) raise(number);
}

}  // namespace

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

std::size_t write_within(int fd, const char* bytes, std::size_t length, std::chrono::milliseconds bound) {
    auto now_ms = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    long long deadline = now_ms() + bound.count();
    std::size_t done = 0;
    while (done < length) {
        long long left = deadline - now_ms();
        if (left <= 0) break;
        pollfd ready{fd, POLLOUT, 0};
        int found = poll(&ready, 1, static_cast<int>(left));
        if (found < 0 && errno == EINTR) continue;
        if (found <= 0 || (ready.revents & POLLOUT) == 0) break;
        // No more than a pipe with room takes at once, so the write never
        // blocks.
        std::size_t piece = std::min<std::size_t>(length - done, PIPE_BUF);
        ssize_t got = ::write(fd, bytes + done, piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void install() {
    static bool installed = false;
    if (installed) return;  // the earlier actions must stay the ones before ours
    installed = true;
    for (const signal_table::Use& use : signal_table::uses) {
        if (!guarded(use.treatment)) continue;
        // Left ignored by whoever started us, a sent signal stays without
        // effect (the kernel still ends a real fault).
        if (sigaction(use.number, nullptr, &previous_actions[use.number]) != 0 ||
            previous_actions[use.number].sa_handler == SIG_IGN) {
            continue;
        }
        treatments[use.number] = use.treatment;
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigaction(use.number, &action, nullptr);
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(give_back);
}

void arm_terminal(int fd, const termios& shell_modes, std::string_view reset) {
    terminal_armed.store(0);
    terminal_fd = fd;
    terminal_modes = shell_modes;
    reset_length = std::min(reset.size(), sizeof reset_bytes);
    std::memcpy(reset_bytes, reset.data(), reset_length);
    terminal_armed.store(1);
}

void disarm_terminal() { terminal_armed.store(0); }

void arm_output(int fd, const char* bytes, const std::atomic<std::size_t>& written,
                const std::atomic<std::size_t>& length) {
    output_armed.store(0);
    output_fd = fd;
    output_bytes = bytes;
    output_written = &written;
    output_length = &length;
    output_armed.store(1);
}

void disarm_output() { output_armed.store(0); }

void arm_stderr(int real_fd, int held_fd) {
    stderr_armed.store(0);
    real_stderr = real_fd;
    held_stderr = held_fd;
    stderr_armed.store(1);
}

void disarm_stderr() { stderr_armed.store(0); }

void copy_held(int held_fd, int fd) {
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        ssize_t got = pread(held_fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        write_all(fd, buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

}  // namespace host::crash_guard

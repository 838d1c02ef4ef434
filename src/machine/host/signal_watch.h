#pragma once

#include <chrono>

namespace host {

// What the machine does about the signals a terminal program must answer.
// The handlers only note a signal; these run at the next moment the
// machine has control (a poll, a key wait, a read or write of a stream).
class SignalActions {
public:
    virtual ~SignalActions() = default;

    // A signal that ends the run (SIGTERM, SIGHUP, SIGUSR1, ...): it ends
    // with 128 + the number.
    [[noreturn]] virtual void terminate(int signal_number) = 0;
    // SIGTSTP, before the process stops: give the terminal back.
    virtual void suspend() = 0;
    // After SIGCONT: take the terminal again and draw it anew.
    virtual void resume() = 0;
    // SIGWINCH: the terminal's picture is lost.
    virtual void resize() = 0;
};

// Notes the signals that end the run, SIGTSTP, SIGCONT and SIGWINCH (the
// signal table's) from construction to destruction (one watch at a time).
// Curses takes these signals only where they are still at their default,
// so a watch must be made before curses starts.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Who acts on the signals; without anyone a termination just exits.
    void set_actions(SignalActions* actions) { actions_ = actions; }
    SignalActions* actions() const { return actions_; }

    // Acts on every signal noted so far. Cheap when there is none: long
    // loops call it often.
    void act();

    // Waits until fd is ready for events (fd -1: for nothing), until the
    // timeout has passed (negative: no limit) or until a signal comes,
    // which is acted on. The events that fd is ready for (0: none).
    short wait(int fd, short events, std::chrono::microseconds timeout);

private:
    bool act_on_noted();

    SignalActions* actions_ = nullptr;
};

}  // namespace host

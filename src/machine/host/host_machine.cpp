#include "machine/host/host_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "machine/cell_screen.h"
#include "machine/drive/drive_c.h"
#include "machine/exit_status.h"
#include "machine/host/alsa_output.h"
#include "machine/host/crash_guard.h"
#include "machine/host/descriptor_room.h"
#include "machine/host/held_stderr.h"
#include "machine/host/host_clock.h"
#include "machine/host/host_ports.h"
#include "machine/host/host_streams.h"
#include "machine/host/idle_wait.h"
#include "machine/host/signal_watch.h"
#include "machine/host/sound_opening.h"
#include "machine/host/speaker_sound.h"
#include "machine/host/start_directory.h"
#include "machine/host/terminal.h"
#include "machine/host/terminal_encoding.h"
#include "machine/host/terminal_foreground.h"
#include "machine/host/terminal_growth.h"
#include "machine/host/terminal_keyboard.h"
#include "machine/host/terminal_screen.h"
#include "machine/host/terminal_size.h"
#include "machine/no_keyboard.h"

namespace host {

namespace {

constexpr int least_columns = 40;
constexpr int least_rows = 25;
constexpr int detached_columns = 80;  // the screen nobody sees when nothing is a terminal
constexpr int detached_rows = 25;
// A device opens in a fraction of this, a sound server starting up
// included; one that blocks longer (a FIFO nobody reads, a hung server)
// leaves the PC without a speaker.
constexpr std::chrono::milliseconds sound_open_bound{2000};
// What the sound may take to play out at the end. A thread stuck in its
// device is then left behind, so that every end takes less than 200 ms.
constexpr std::chrono::milliseconds sound_close_bound{120};
// What a signalled end may wait for a reader of redirected output.
constexpr std::chrono::milliseconds output_close_bound{50};

// The refusal's second line: how much larger the window must be. A tmux
// pane is a row short of its window while the status line shows.
std::string growth_hint(TerminalSize size, TerminalSize least) {
    auto more = [](int count, const char* one, const char* many) {
        return count == 1 ? std::string("a ") + one : std::to_string(count) + " " + many;
    };
    std::string hint = "make the window ";
    if (size.columns < least.columns) hint += more(least.columns - size.columns, "column", "columns") + " wider";
    if (size.columns < least.columns && size.rows < least.rows) hint += " and ";
    if (size.rows < least.rows) {
        hint += more(least.rows - size.rows, "row", "rows") + " taller (in tmux, 'tmux set -g status off' frees a row)";
    }
    return hint;
}

// The drive's long reads and searches act on signals as they come.
class SignalEvents final : public machine::PendingEvents {
public:
    explicit SignalEvents(SignalWatch& signals) : signals_(signals) {}
    void act() override { signals_.act(); }

private:
    SignalWatch& signals_;
};

// The host machine as its parts, built and wired together.
class AssembledHostMachine final : public HostMachine, private SignalActions {
public:
    // Without a terminal: the screen is only memory and no key ever comes.
    AssembledHostMachine(machine::HeldDirectory drive, std::unique_ptr<SignalWatch> signals,
                         std::unique_ptr<SoundOutput> sound)
        : AssembledHostMachine(std::move(signals), std::move(sound)) {
        screen_ = std::make_unique<machine::CellScreen>(detached_columns, detached_rows);
        keyboard_ = std::make_unique<machine::NoKeyboard>();
        dos_.emplace(std::move(drive), *keyboard_, drive_events_);
        idle_.on_rest([this] { streams_.flush_output(); });
        idle_.on_input([] { return 0; });
        end_when_output_fails();
        signals_->set_actions(this);
    }

    AssembledHostMachine(machine::HeldDirectory drive, std::unique_ptr<SignalWatch> signals,
                         std::unique_ptr<SoundOutput> sound, std::unique_ptr<Terminal> terminal, TerminalSize size)
        : AssembledHostMachine(std::move(signals), std::move(sound)) {
        terminal_ = std::move(terminal);
        auto screen = std::make_unique<TerminalScreen>(*terminal_, size.columns, size.rows);
        terminal_screen_ = screen.get();
        streams_.show_while_waiting(terminal_screen_);
        keyboard_ = std::make_unique<TerminalKeyboard>(*terminal_, *screen, idle_, *signals_);
        // A change to the screen comes after what was written before it.
        screen->on_change([this] {
            idle_.wrote();
            streams_.flush_output();
        });
        // Before any sleep: the screen, then the output, which may go to a
        // reader that answers on our input.
        idle_.on_rest([this] {
            terminal_screen_->refresh();
            streams_.flush_output();
        });
        // Keys come on the terminal while it is ours; typed to the shell,
        // they are not ours to wake for.
        idle_.on_input([this] {
            if (!streams_.input_is_console()) return 0;
            return terminal_->taken() ? terminal_->fd() : -1;
        });
        screen_ = std::move(screen);
        dos_.emplace(std::move(drive), *keyboard_, drive_events_);
        // Held only where it would land on our screen.
        if (isatty(STDERR_FILENO) == 1) stderr_.hold();
        end_when_output_fails();
        signals_->set_actions(this);
    }

    ~AssembledHostMachine() override {
        signals_->set_actions(nullptr);
        finish(false);
        // A signal that came while the run was ending still ends it with
        // its own status.
        signals_->act();
        // So does output that the end could not write.
        if (streams_.write_error() != 0) std::exit(report_write_error());
    }

    machine::Machine machine() override { return {*screen_, *keyboard_, streams_, ports_, *dos_}; }

private:
    // What both builds share: the signals, the waiting, the streams, the
    // sound and the ports; each adds its screen, keyboard and drive.
    AssembledHostMachine(std::unique_ptr<SignalWatch> signals, std::unique_ptr<SoundOutput> sound)
        : signals_(std::move(signals)),
          drive_events_(*signals_),
          idle_(clock_, *signals_),
          streams_(*signals_, idle_),
          sound_(start_sound(std::move(sound))),
          ports_(idle_, sound_.get()) {}

    // The sound starts at the next tick, so that the ticks fall on known
    // samples of it.
    std::unique_ptr<SpeakerSound> start_sound(std::unique_ptr<SoundOutput> output) {
        if (!output) return nullptr;
        return std::make_unique<SpeakerSound>(std::move(output), clock_.moment_of(clock_.ticks() + 1));
    }

    // Redirected output that cannot be written ends the run: nothing said
    // from then on would reach anyone, and a reader that has gone wants
    // nothing more. The end under way, if any, reports it itself.
    void end_when_output_fails() {
        streams_.on_write_failure([this](int) {
            if (finishing_) return;
            finish(true);
            std::exit(report_write_error());
        });
    }

    // A reader gone ends the run as SIGPIPE ends other programs, without a
    // word; any other failure is said, once the terminal is given back.
    int report_write_error() {
        int error = streams_.write_error();
        if (error == EPIPE) return machine::signal_exit_status(SIGPIPE);
        std::fprintf(stderr, "pctune: cannot write to standard output: %s\n", std::strerror(error));
        return 1;
    }

    // The end of every run: the speaker silent, the terminal as the user
    // had it, then whatever standard error held. A run cut short leaves the
    // shell below the text, not at a prompt's cursor.
    void finish(bool cut_short) {
        finishing_ = true;
        SpeakerSound::Clock::time_point sound_deadline = SpeakerSound::Clock::now() + sound_close_bound;
        // What redirected output gathered, before the terminal's last
        // picture; a run cut short does not wait for a reader that has
        // stopped reading.
        if (cut_short) {
            streams_.flush_output_within(output_close_bound);
        } else {
            streams_.flush_output();
        }
        ports_.silence();
        // The sound plays out while the terminal is given back.
        if (sound_) sound_->begin_close();
        if (terminal_screen_ != nullptr) {
            terminal_screen_->refresh();
            machine::CellPosition cursor =
                cut_short ? terminal_screen_->below_text() : terminal_screen_->cursor_position();
            terminal_->close(&cursor);
        }
        stderr_.release();
        // Ended here, not by a destructor: std::exit does not unwind. A
        // sound thread stuck in its device is left behind, and from then on
        // the process ends at once, past the static destructors that thread
        // could still be using, whether by terminate's std::exit or by a
        // return from main: see left_behind.h.
        if (sound_) sound_->close(sound_deadline);
    }

    [[noreturn]] void terminate(int signal_number) override {
        finish(true);
        std::exit(machine::signal_exit_status(signal_number));
    }

    void suspend() override {
        // Quiet before the process stops, not a buffer later.
        ports_.mute(true);
        if (sound_) sound_->settle();
        if (terminal_screen_ != nullptr) {
            terminal_screen_->refresh();
            machine::CellPosition cursor = terminal_screen_->below_text();
            terminal_->suspend(&cursor);
            held_while_stopped_ = stderr_.holding();
            stderr_.release();
        }
    }

    void resume() override {
        if (terminal_screen_ != nullptr) {
            if (held_while_stopped_) stderr_.hold();
            held_while_stopped_ = false;
            // Continued in the background, this stops again: quiet till then.
            terminal_->resume();
            terminal_screen_->redraw();
            terminal_screen_->refresh();
        }
        ports_.mute(false);
    }

    void resize() override {
        if (terminal_screen_ == nullptr) return;
        // The text mode stays what it was at the start.
        terminal_->follow_size();
        terminal_screen_->redraw();
        terminal_screen_->refresh();
    }

    std::unique_ptr<SignalWatch> signals_;
    SignalEvents drive_events_;
    HostClock clock_;
    IdleWait idle_;
    HostStreams streams_;
    std::unique_ptr<SpeakerSound> sound_;
    HostPorts ports_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<machine::TextScreen> screen_;
    TerminalScreen* terminal_screen_ = nullptr;
    std::unique_ptr<machine::Keyboard> keyboard_;
    std::optional<machine::DriveC> dos_;  // after the keyboard, which CON reads
    HeldStderr stderr_;
    bool held_while_stopped_ = false;
    bool finishing_ = false;
};

// The speaker is there when the chosen ALSA device plays.
std::unique_ptr<SoundOutput> open_sound(SignalWatch& signals) {
    return open_within(
        [device = chosen_sound_device()]() -> std::unique_ptr<SoundOutput> { return AlsaOutput::open(device.c_str()); },
        sound_open_bound, signals);
}

}  // namespace

std::unique_ptr<HostMachine> HostMachine::start(std::string& problem) {
    // Before anything takes one: a descriptor refused later would be told
    // as another fault.
    if (!make_descriptor_room(problem)) return nullptr;
    // A reader of the output that has gone ends the run once the terminal
    // is given back (end_when_output_fails), not at once by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Before curses, which takes only the signals still at their default.
    auto signals = std::make_unique<SignalWatch>();
    crash_guard::install();
    std::optional<machine::HeldDirectory> drive = hold_start_directory(problem);
    if (!drive) return nullptr;
    if (isatty(0) != 1 && isatty(1) != 1) {
        std::unique_ptr<SoundOutput> sound = open_sound(*signals);
        return std::make_unique<AssembledHostMachine>(std::move(*drive), std::move(signals), std::move(sound));
    }

    // The controlling terminal, not standard output: with either stream
    // redirected the console is still there.
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        problem = "cannot open the terminal: " + std::string(std::strerror(errno));
        return nullptr;
    }
    // Started in the background: stopped as a job that wants the terminal
    // is, until brought to the foreground; a signal meanwhile is acted on,
    // so kill %1 ends it.
    while (!in_foreground(tty)) {
        if (!stop_for_terminal(tty)) {
            ::close(tty);
            problem = "the terminal belongs to another job, and nothing can bring this one to the foreground";
            return nullptr;
        }
        signals->act();
    }
    if (!Terminal::type_fits(tty, problem)) {
        ::close(tty);
        return nullptr;
    }
    const TerminalSize least{least_columns, least_rows};
    auto fits = [&](TerminalSize size) { return size.columns >= least.columns && size.rows >= least.rows; };
    TerminalSize size = terminal_size(tty);
    if (!fits(size)) size = grow_terminal(tty, size, least, *signals);
    if (!fits(size)) {
        ::close(tty);
        problem = "the terminal is " + std::to_string(size.columns) + "\u00D7" + std::to_string(size.rows) +
                  "; it needs at least " + std::to_string(least.columns) + " columns and " +
                  std::to_string(least.rows) + " rows\n" + growth_hint(size, least);
        return nullptr;
    }
    std::unique_ptr<SoundOutput> sound = open_sound(*signals);
    choose_terminal_encoding();
    std::unique_ptr<Terminal> terminal = Terminal::open(tty, problem);
    if (!terminal) return nullptr;
    return std::make_unique<AssembledHostMachine>(std::move(*drive), std::move(signals), std::move(sound),
                                                  std::move(terminal), size);
}

}  // namespace host

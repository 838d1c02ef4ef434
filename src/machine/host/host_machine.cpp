#include "machine/host/host_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "machine/cell_screen.h"
#include "machine/drive_c.h"
#include "machine/host/host_clock.h"
#include "machine/host/host_ports.h"
#include "machine/host/host_streams.h"
#include "machine/host/terminal.h"
#include "machine/host/terminal_keyboard.h"
#include "machine/host/terminal_screen.h"

namespace host {

namespace {

constexpr int least_columns = 40;
constexpr int least_rows = 25;
constexpr int detached_columns = 80;  // the screen nobody sees when nothing is a terminal
constexpr int detached_rows = 25;

class HostPc final : public HostMachine {
public:
    // Without a terminal: the screen is only memory and no key ever comes.
    HostPc()
        : ports_(clock_, false),
          dos_(std::filesystem::current_path()),
          screen_(std::make_unique<machine::CellScreen>(detached_columns, detached_rows)),
          keyboard_(std::make_unique<NoKeyboard>()) {}

    HostPc(std::unique_ptr<Terminal> terminal, TerminalSize size)
        : ports_(clock_, false), dos_(std::filesystem::current_path()), terminal_(std::move(terminal)) {
        auto screen = std::make_unique<TerminalScreen>(size.columns, size.rows);
        terminal_screen_ = screen.get();
        keyboard_ = std::make_unique<TerminalKeyboard>(*terminal_, *screen, clock_);
        screen_ = std::move(screen);
    }

    ~HostPc() override {
        ports_.silence();
        if (terminal_screen_ != nullptr) {
            terminal_screen_->refresh();
            machine::CellPosition cursor = terminal_screen_->cursor_position();
            terminal_->close(&cursor);
        }
    }

    machine::Machine machine() override { return {*screen_, *keyboard_, streams_, ports_, dos_}; }

private:
    HostClock clock_;
    HostStreams streams_;
    HostPorts ports_;
    machine::DriveC dos_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<machine::TextScreen> screen_;
    TerminalScreen* terminal_screen_ = nullptr;
    std::unique_ptr<machine::Keyboard> keyboard_;
};

}  // namespace

std::unique_ptr<HostMachine> HostMachine::start(std::string& problem) {
    // Output into a pipe whose reader has gone is dropped, as DOS dropped
    // it; it must not end the program before the terminal is given back.
    std::signal(SIGPIPE, SIG_IGN);
    if (isatty(0) != 1 && isatty(1) != 1) return std::make_unique<HostPc>();

    // The controlling terminal, not standard output: with either stream
    // redirected the console is still there.
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        problem = "cannot open the terminal: " + std::string(std::strerror(errno));
        return nullptr;
    }
    TerminalSize size = terminal_size(tty);
    if (size.columns < least_columns || size.rows < least_rows) {
        ::close(tty);
        problem = "the terminal needs at least 40 columns and 25 rows";
        return nullptr;
    }
    choose_terminal_encoding();
    std::unique_ptr<Terminal> terminal = Terminal::open(tty, problem);
    if (!terminal) return nullptr;
    return std::make_unique<HostPc>(std::move(terminal), size);
}

}  // namespace host

// From starting pctune on a terminal to its first screen on it: the
// speaker check's lines, sent in full.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The last line of the first screen, in UTF-8 as the terminal gets it.
constexpr std::string_view first_screen_end = "Нажмите симольную клавишу для продолжения...";

void StartToFirstScreen(benchmark::State& state) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "pctune-bench-startup";
    std::filesystem::create_directories(directory);
    for (auto _ : state) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        auto start = std::chrono::steady_clock::now();
        pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child < 0) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        if (child == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            execl(PCTUNE_BINARY, "pctune", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        char buffer[4096];
        while (seen.find(first_screen_end) == std::string::npos) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        auto shown = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        kill(child, SIGTERM);
        while (read(master, buffer, sizeof buffer) > 0) {
        }
        waitpid(child, nullptr, 0);
        close(master);
        if (seen.find(first_screen_end) == std::string::npos) {
            state.SkipWithError("pctune showed no first screen");
            break;
        }
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(StartToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

// From starting pctune on a terminal to its first screen on it: the
// speaker check's lines, sent in full. And a whole run with its input
// redirected (printf 'x\r\r\r' | pctune) from a directory of a few
// files, from fork to exit, its output into a file or on a terminal, with
// this machine's own ALSA set-up and with a configuration of ALSA's null
// device alone (a speaker that always opens): counters for wall and CPU
// milliseconds and the exit status.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Arguments: ALSA as this machine has it (0) or the null device alone
// (1); output into /dev/null (0) or on a pseudo-terminal (1).
void RedirectedRun(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path directory = fs::temp_directory_path() / "pctune-bench-redirected";
    fs::remove_all(directory);
    fs::create_directories(directory / "drive");
    for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.MUS", "FOUR.BAK", "README"}) {
        std::ofstream(directory / "drive" / name) << "music:\r\n1355\r\n";
    }
    fs::path input = directory / "input";
    std::ofstream(input, std::ios::binary) << "x\r\r\r";
    fs::path config = directory / "asound.conf";
    std::ofstream(config) << "pcm.!default {\n  type null\n}\n";
    const bool null_device = state.range(0) == 1;
    const bool on_terminal = state.range(1) == 1;
    double wall_total = 0;
    double cpu_total = 0;
    int status = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int master = -1;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_t child = on_terminal ? forkpty(&master, nullptr, nullptr, &size) : fork();
        if (child == 0) {
            int in = open(input.c_str(), O_RDONLY);
            int out = on_terminal ? dup(1) : open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir((directory / "drive").c_str()) != 0) {
                _exit(127);
            }
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            if (null_device) setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            execl(PCTUNE_BINARY, "pctune", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (master >= 0) {
            // What it shows, taken until its side of the terminal closes.
            char buffer[4096];
            while (read(master, buffer, sizeof buffer) > 0) {
            }
        }
        int child_status = 0;
        rusage usage{};
        wait4(child, &child_status, 0, &usage);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        wall_total += wall;
        cpu_total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (master >= 0) close(master);
        status = WIFEXITED(child_status) ? WEXITSTATUS(child_status) : -1;
        if (status != 0) {
            state.SkipWithError("pctune did not end well");
            break;
        }
    }
    auto runs = static_cast<double>(state.iterations());
    if (runs > 0) {
        state.counters["wall_ms"] = wall_total / runs * 1000;
        state.counters["cpu_ms"] = cpu_total / runs * 1000;
    }
    state.counters["status"] = status;
    fs::remove_all(directory);
}
BENCHMARK(RedirectedRun)
    ->ArgNames({"null_device", "on_terminal"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

}  // namespace

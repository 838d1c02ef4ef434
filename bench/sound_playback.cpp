// pctune playing a 20-second tune on a terminal, its sound captured by
// ALSA's file plugin over the null device: the CPU time the whole process
// takes (user + system, its sound thread included) and the wake-ups of its
// sound thread and of all its threads while the tune plays
// and while the speaker check waits for a key, and how late each tone
// change lands in the captured sound against the ideal tick boundary.
//
// The tick grid in the capture is taken from the tune's first tone, which
// starts on a tick: the sound rests at the prompts and starts again for
// the tune, so the capture holds no silence for the time at rest. Tick
// boundary k then lies k * 65536 / 1193180 * 48000 samples on. Only
// starts and ends of tones are measured, where the change is in the sound
// at once (a new pitch waits for the wave's next edge).
//
// With the argument null_device 1 the sound goes to ALSA's null device
// alone: the same CPU figures without the file plugin's own writes, and
// no capture to measure lateness in.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/raw_samples.h"
#include "support/tone_segments.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000;
constexpr double tick_samples = 65536.0 / 1193180.0 * rate;

// Reads what pctune sends its terminal until text comes (UTF-8), or the
// time is up.
class Session {
public:
    Session(const fs::path& directory, const fs::path& alsa_config) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("ALSA_CONFIG_PATH", alsa_config.c_str(), 1);
            // Another build of pctune may be measured against this one.
            const char* binary = std::getenv("PCTUNE_BENCH_BINARY");
            execl(binary != nullptr ? binary : PCTUNE_BINARY, "pctune", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Session() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return child_ > 0; }
    pid_t pid() const { return child_; }

    bool wait_for(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto deadline = Clock::now() + limit;
        while (seen_.find(text, from_) == std::string::npos) {
            if (Clock::now() > deadline || !read_some(100)) return false;
        }
        from_ = seen_.find(text, from_) + text.size();
        return true;
    }
    // Keeps reading, so that the program never waits on its terminal.
    void idle(std::chrono::milliseconds length) {
        auto deadline = Clock::now() + length;
        while (Clock::now() < deadline) read_some(10);
    }
    void type(const std::string& keys) { [[maybe_unused]] auto ignored = write(master_, keys.data(), keys.size()); }

    bool ended() {
        while (read_some(100)) {
        }
        int status = 0;
        bool done = waitpid(child_, &status, 0) == child_;
        child_ = -1;
        return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    bool read_some(int milliseconds) {
        pollfd watch{master_, POLLIN, 0};
        if (poll(&watch, 1, milliseconds) <= 0) return (watch.revents & (POLLHUP | POLLERR)) == 0;
        char buffer[4096];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    pid_t child_ = -1;
    std::string seen_;
    std::size_t from_ = 0;
};

// User and system time of the whole process so far.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::size_t at = after_name + 2;
    while (at < text.size()) {
        std::size_t space = text.find(' ', at);
        if (space == std::string::npos) space = text.size();
        fields.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    // Fields 14 and 15 of stat, counting the pid as 1.
    if (fields.size() < 13) return 0;
    double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Nanoseconds on a core so far of the main thread (first) and of the
// others, summed, from the scheduler's own counters.
std::pair<double, double> thread_seconds(pid_t pid) {
    std::pair<double, double> sum{0, 0};
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (!(schedstat >> nanoseconds)) continue;
        (task.path().filename() == std::to_string(pid) ? sum.first : sum.second) += nanoseconds / 1e9;
    }
    return sum;
}

// Wake-ups (context switches) of each thread but the first, summed; with
// every thread, of the whole process.
enum class Threads { others, all };
double threads_wakeups(pid_t pid, Threads counted) {
    double sum = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        if (counted == Threads::others && task.path().filename() == std::to_string(pid)) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                sum += std::stod(line.substr(line.find(':') + 1));
            }
        }
    }
    return sum;
}

// Milliseconds after the tick boundary before it; a change a hair before
// its boundary counts as early (negative).
double lateness(double sample, double grid) {
    double within = std::fmod(sample - grid, tick_samples);
    if (within < 0) within += tick_samples;
    if (within > tick_samples - 0.005 * rate) within -= tick_samples;
    return within / rate * 1000;
}

void TunePlayback(benchmark::State& state) {
    fs::path directory = fs::temp_directory_path() / "pctune-bench-sound";
    fs::remove_all(directory);
    fs::create_directories(directory);
    fs::path capture = directory / "capture.raw";
    fs::path config = directory / "asound.conf";
    const bool captured = state.range(0) == 0;
    if (captured) {
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm \"sink\"\n  file \"" << capture.string()
                              << "\"\n  format \"raw\"\n}\npcm.sink {\n  type null\n}\n";
    } else {
        std::ofstream(config) << "pcm.!default {\n  type null\n}\n";
    }
    // 34 lines of 11 ticks: 20.5 seconds, every tone set off by pauses.
    // The first token, which starts whenever playback does, is a pause,
    // so that every tone starts on a tick.
    {
        std::ofstream tune(directory / "BENCH.TXT", std::ios::binary);
        tune << "var:\r\nA=1355\r\nB=2000\r\nC=677\r\nD=4063\r\nP=0\r\nmusic:\r\nP\r\n";
        for (int line = 0; line < 34; ++line) tune << "A,A,P,B,P,C,C,C,P,D,P\r\n";
    }

    for (auto _ : state) {
        fs::remove(capture);
        Session session(directory, config);
        if (!session.started() || !session.wait_for("Нажмите симольную клавишу для продолжения...")) {
            state.SkipWithError("pctune showed no key prompt");
            break;
        }
        double key_cpu = cpu_seconds(session.pid());
        auto key_from = Clock::now();
        session.idle(std::chrono::milliseconds(3000));
        double key_share =
            (cpu_seconds(session.pid()) - key_cpu) / std::chrono::duration<double>(Clock::now() - key_from).count();
        session.type("x");
        if (!session.wait_for("Путь для просмотра")) break;
        session.type("\r");
        if (!session.wait_for("Имя музыкального файла")) break;
        session.type("BENCH.TXT\r");
        if (!session.wait_for("Начинается воспроизведение звука.")) {
            state.SkipWithError("the tune did not start");
            break;
        }
        double play_cpu = cpu_seconds(session.pid());
        auto play_threads = thread_seconds(session.pid());
        double play_wakeups = threads_wakeups(session.pid(), Threads::others);
        double play_all_wakeups = threads_wakeups(session.pid(), Threads::all);
        auto play_from = Clock::now();
        if (!session.wait_for("Подача звука окончена.")) {
            state.SkipWithError("the tune did not end");
            break;
        }
        double played = std::chrono::duration<double>(Clock::now() - play_from).count();
        double play_share = (cpu_seconds(session.pid()) - play_cpu) / played;
        auto played_threads = thread_seconds(session.pid());
        double main_share = (played_threads.first - play_threads.first) / played;
        double sound_share = (played_threads.second - play_threads.second) / played;
        double sound_wakeups = (threads_wakeups(session.pid(), Threads::others) - play_wakeups) / played;
        double all_wakeups = (threads_wakeups(session.pid(), Threads::all) - play_all_wakeups) / played;
        session.wait_for("Путь для просмотра");
        // At the prompt, once what was playing has played out.
        session.idle(std::chrono::milliseconds(1000));
        double prompt_cpu = cpu_seconds(session.pid());
        double prompt_wakeups = threads_wakeups(session.pid(), Threads::others);
        auto prompt_from = Clock::now();
        session.idle(std::chrono::milliseconds(3000));
        double prompt_seconds = std::chrono::duration<double>(Clock::now() - prompt_from).count();
        double prompt_share = (cpu_seconds(session.pid()) - prompt_cpu) / prompt_seconds;
        double prompt_sound_wakeups =
            (threads_wakeups(session.pid(), Threads::others) - prompt_wakeups) / prompt_seconds;
        session.type("\r");
        session.wait_for("Имя музыкального файла");
        session.type("\r");
        if (!session.ended()) {
            state.SkipWithError("pctune did not end well");
            break;
        }
        state.SetIterationTime(played);
        state.counters["cpu_playing_%"] = play_share * 100;
        state.counters["cpu_playing_main_%"] = main_share * 100;
        state.counters["cpu_playing_sound_%"] = sound_share * 100;
        state.counters["cpu_key_wait_%"] = key_share * 100;
        state.counters["cpu_prompt_%"] = prompt_share * 100;
        state.counters["sound_wakeups_playing/s"] = sound_wakeups;
        state.counters["all_wakeups_playing/s"] = all_wakeups;
        state.counters["sound_wakeups_prompt/s"] = prompt_sound_wakeups;
        if (!captured) continue;

        std::vector<double> late;
        std::optional<double> grid;
        for (const ToneSegment& tone : find_tones(read_raw_samples(capture.string()), 8000)) {
            if (tone.end - tone.start < 0.005 * rate) continue;  // the speaker check's beep
            if (!grid) grid = tone.start;
            late.push_back(lateness(tone.start, *grid));
            late.push_back(lateness(tone.end, *grid));
        }
        if (late.empty()) {
            state.SkipWithError("no tones in the capture");
            break;
        }
        std::sort(late.begin(), late.end());
        state.counters["changes"] = static_cast<double>(late.size());
        state.counters["late_min_ms"] = late.front();
        state.counters["late_median_ms"] = late[late.size() / 2];
        state.counters["late_worst_ms"] = late.back();
        state.counters["late_over_1ms"] =
            static_cast<double>(std::count_if(late.begin(), late.end(), [](double ms) { return ms > 1.0; }));
    }
    fs::remove_all(directory);
}
BENCHMARK(TunePlayback)
    ->ArgName("null_device")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

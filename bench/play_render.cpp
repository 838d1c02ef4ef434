// pctune-play as a user runs it, each run a process of its own measured
// from outside: rendering tunes/medley.txt (3 min 38 s) to WAV, the same
// medley ten times over to show the memory does not grow with the tune,
// and playing it through ALSA's file plugin over the null device (which
// takes the samples as fast as they come: the CPU a paced playback
// needs at most). Counters: wall and CPU seconds per run, how many times
// faster than the tune's own length, and the peak resident set.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double medley_seconds = 218.4;

struct Run {
    double wall = 0;
    double cpu = 0;
    long peak_kilobytes = 0;
    int status = -1;
};

Run run_play(const std::vector<std::string>& arguments, const fs::path& alsa_config = {}) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!alsa_config.empty()) setenv("ALSA_CONFIG_PATH", alsa_config.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("pctune-play")};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(PCTUNE_PLAY_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peak_kilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "pctune-bench-play-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string medley() {
    std::ifstream in(fs::path(PCTUNE_TUNES_DIR) / "medley.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The medley's music lines copies times over, under its one variable
// section.
fs::path repeated_medley(const fs::path& directory, int copies) {
    std::string text = medley();
    std::size_t music = text.find("music:\r\n") + 8;
    std::string tune = text.substr(0, music);
    for (int i = 0; i < copies; ++i) tune += text.substr(music);
    fs::path file = directory / ("medley" + std::to_string(copies) + ".txt");
    std::ofstream(file, std::ios::binary) << tune;
    return file;
}

void report(benchmark::State& state, const Run& run, double tune_seconds) {
    if (run.status != 0) state.SkipWithError("pctune-play failed");
    state.SetIterationTime(run.wall);
    state.counters["wall_s"] = run.wall;
    state.counters["cpu_s"] = run.cpu;
    state.counters["x_real_time"] = tune_seconds / run.wall;
    state.counters["peak_rss_MB"] = static_cast<double>(run.peak_kilobytes) / 1024.0;
}

void BM_RenderMedleyToWav(benchmark::State& state) {
    Scratch scratch;
    auto copies = static_cast<int>(state.range(0));
    fs::path tune = copies == 1 ? fs::path(PCTUNE_TUNES_DIR) / "medley.txt" : repeated_medley(scratch.path(), copies);
    for (auto _ : state) {
        report(state, run_play({"-o", (scratch.path() / "out.wav").string(), tune.string()}), medley_seconds * copies);
    }
}
BENCHMARK(BM_RenderMedleyToWav)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlayMedleyThroughFilePlugin(benchmark::State& state) {
    Scratch scratch;
    fs::path config = scratch.path() / "asound.conf";
    std::ofstream(config) << "pcm.!default {\n type file\n slave.pcm \"sink\"\n file \""
                          << (scratch.path() / "capture.raw").string()
                          << "\"\n format \"raw\"\n}\npcm.sink {\n type null\n}\n";
    for (auto _ : state) {
        report(state, run_play({(fs::path(PCTUNE_TUNES_DIR) / "medley.txt").string()}, config), medley_seconds);
    }
}
BENCHMARK(BM_PlayMedleyThroughFilePlugin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

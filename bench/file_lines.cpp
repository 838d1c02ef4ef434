// Reading a music file line by line as the player does, an end test before
// every line, over 50 MB of short lines on the drive: bytes per second, and
// how far the peak memory grew while reading (it should not). And a line of
// gigabytes of NULs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "machine/virtual/virtual_machine.h"
#include "services/text_file_input.h"

namespace {

constexpr std::size_t file_size = std::size_t{50} * 1000 * 1000;

long peak_memory_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Music lines of 4 to 40 bytes, written a line at a time.
std::size_t write_lines(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::size_t written = 0;
    for (unsigned line = 0; written < file_size; ++line) {
        std::string text = "C4, E4, G4, " + std::to_string(line % 4000) + ", 0, pause, A#3, 1355";
        text.resize(4 + line * 7 % 37);
        text += "\r\n";
        out << text;
        written += text.size();
    }
    return written;
}

void ReadFileLines(benchmark::State& state) {
    vm::VirtualMachine pc;
    std::size_t size = write_lines(pc.drive_directory() / "LONG.TXT");
    services::TextFileInput files(pc.dos);
    long peak_before = 0;
    for (auto _ : state) {
        files.open_for_input("long.txt", 1);
        peak_before = peak_memory_kb();
        std::size_t lines = 0;
        while (files.at_end_of_file(1) == 0) {
            benchmark::DoNotOptimize(files.read_file_line(1));
            ++lines;
        }
        files.close_channel(1);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_growth_kB"] = static_cast<double>(peak_memory_kb() - peak_before);
}
BENCHMARK(ReadFileLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// One line of NULs, which are dropped, ended by a CR: 4 GB of a sparse
// file's hole (argument 1), or 64 MB written (argument 0). A music file
// such as this must get its message at once.
void ReadNulLine(benchmark::State& state) {
    vm::VirtualMachine pc;
    bool sparse = state.range(0) == 1;
    std::filesystem::path path = pc.drive_directory() / "NULS.TXT";
    std::size_t size = sparse ? std::size_t{4} << 30 : std::size_t{64} << 20;
    if (sparse) {
        std::ofstream made(path);
        made.close();
        std::filesystem::resize_file(path, size);
    } else {
        std::ofstream(path, std::ios::binary) << std::string(size, '\0');
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << "\r";
    services::TextFileInput files(pc.dos);
    for (auto _ : state) {
        files.open_for_input("nuls.txt", 1);
        benchmark::DoNotOptimize(files.read_file_line(1));
        files.close_channel(1);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(ReadNulLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Any bytes as a music file, checked as pctune-play --check checks it: the
// run on virtual time always ends, the same way twice, with the speaker
// off, and a file it refuses is always pointed at, at a line and column
// that exist, with words to say what is wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tune/diagnosis.h"
#include "tune/tune_run.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// One directory for the whole run, gone at its end: the file is written
// anew each time.
std::filesystem::path scratch_directory;

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_directory, ignored);
}

const std::filesystem::path& scratch() {
    if (scratch_directory.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pctune-fuzz-play-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        scratch_directory = pattern;
        std::atexit(remove_scratch);
    }
    return scratch_directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::filesystem::path file = scratch() / "tune.txt";
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;

    tune::TuneOutcome outcome = tune::TuneRun(file, nullptr).run();
    tune::TuneOutcome again = tune::TuneRun(file, nullptr).run();
    check(outcome.end == again.end && outcome.ticks == again.ticks && outcome.line == again.line);
    check(outcome.end_clocks == outcome.ticks * 65536);
    if (outcome.played()) {
        check(outcome.message.empty());
        return 0;
    }
    check(!outcome.message.empty());
    tune::Diagnosis diagnosis = tune::diagnose(outcome, file);
    check(diagnosis.line >= 1 && diagnosis.column >= 1 && !diagnosis.what.empty());
    // Lines end at CR (with its LF) or at the end: the place is inside the
    // file, or just past its last line.
    std::size_t lines = 1;
    for (char byte : content) lines += byte == '\r';
    check(diagnosis.line <= lines + 1);
    check(diagnosis.column <= content.size() + 1);
    return 0;
}

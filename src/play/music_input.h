#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/host/signal_watch.h"

namespace play {

// Music that comes through a pipe is held in memory, up to this much.
inline constexpr std::size_t held_music_limit = 64u << 20;

// A music file named on the command line, ready to be run as often as
// needed: a file on disk is read by its name; standard input ("-") and a
// FIFO are read whole first (pctune reads files, which can be read again)
// and held in anonymous memory, which the tune run reads by a path.
class MusicInput {
public:
    // The input, or nothing with the line to say in problem. A read that
    // waits for its writer acts on the signals meanwhile.
    static std::optional<MusicInput> open(const std::string& name, host::SignalWatch& signals, std::string& problem);

    MusicInput(MusicInput&& other) noexcept;
    MusicInput& operator=(MusicInput&& other) noexcept;
    ~MusicInput();
    MusicInput(const MusicInput&) = delete;
    MusicInput& operator=(const MusicInput&) = delete;

    // The name as given, for messages.
    const std::string& label() const { return label_; }
    // What the tune run reads.
    const std::filesystem::path& path() const { return path_; }
    // The file's name without its folder and extension; "stdin" for "-".
    std::string stem() const;

private:
    MusicInput(std::string label, std::filesystem::path path, int held_fd)
        : label_(std::move(label)), path_(std::move(path)), held_fd_(held_fd) {}

    std::string label_;
    std::filesystem::path path_;
    int held_fd_ = -1;  // the memory holding a piped file
};

}  // namespace play

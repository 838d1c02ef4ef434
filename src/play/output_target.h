#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace play {

// Where -o sends the sound, as found before anything is written.
struct OutputTarget {
    enum class Kind {
        standard_output,  // "-": WAV streamed
        stream,           // a FIFO or a character device: written into as it is
        file,             // a file replaced, or made, once the sound is complete
    };
    Kind kind = Kind::file;
    std::string name;            // as given, for messages
    std::filesystem::path path;  // what is written: a link's own file, every link followed
    int format = 0;              // libsndfile's
};

// An output that cannot be: the line to say, and the exit status (2 for a
// command line that asks for what cannot be done, 1 for a file that
// cannot be written).
class OutputRefused : public std::runtime_error {
public:
    OutputRefused(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// The check of -o's name on the command line: an empty one names nothing.
// For CLI11, whose validators give the problem or nothing.
std::string empty_output_problem(const std::string& name);

// The target of the name given to -o for the music file at that rate.
// Refused: an empty name, the music file itself (by any path or link), a
// terminal, a directory, a name whose extension names no format (a FIFO
// or a device without one takes WAV, as standard output does).
OutputTarget find_output_target(const std::string& name, const std::filesystem::path& music_file, int sample_rate);

}  // namespace play

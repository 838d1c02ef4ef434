#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/sound_output.h"
#include "play/stream_relay.h"

typedef struct sf_private_tag SNDFILE;

namespace play {

// The libsndfile format a file name's extension asks for at that rate
// (.wav is 16-bit PCM, .flac, .ogg Vorbis, and every other format the
// library writes by its extension), or none.
std::optional<int> sound_format_for(const std::filesystem::path& file, int sample_rate);
// Whether a sound of that format can be written into a pipe, from the
// first byte to the last, without going back.
bool written_as_it_goes(int format, int sample_rate);
// The extensions sound_format_for takes at that rate, for a message.
std::string known_sound_extensions(int sample_rate);

// A sound file written through libsndfile, in large blocks, into a
// temporary file that is renamed to the target on commit and removed if
// it never is (a run that fails or is stopped leaves no partial file
// behind), or through a relay into a FIFO or a device. Failures throw
// std::runtime_error with a message naming the target.
class SoundFileSink : public SoundOutput {
public:
    // fd: open on temporary, owned. interrupted: called after a write has
    // failed, should a signal have caused it.
    SoundFileSink(std::string name, int fd, std::filesystem::path temporary, std::filesystem::path target,
                  int sample_rate, int format, std::function<void()> interrupted);
    SoundFileSink(std::string name, std::unique_ptr<StreamRelay> relay, int sample_rate, int format,
                  std::function<void()> interrupted);
    ~SoundFileSink() override;
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    void write(std::span<const std::int16_t> samples) override;
    // Closes the file and puts it in place.
    void commit() override;

private:
    void open(int fd, int sample_rate, int format);
    void flush();
    [[noreturn]] void fail(const std::string& why);

    std::string name_;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    std::function<void()> interrupted_;
    int fd_ = -1;
    std::unique_ptr<StreamRelay> relay_;
    SNDFILE* file_ = nullptr;
    std::vector<std::int16_t> pending_;
};

}  // namespace play

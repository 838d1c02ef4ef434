#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "play/sample_sink.h"

typedef struct sf_private_tag SNDFILE;

namespace play {

// The libsndfile format a file name's extension asks for at that rate
// (.wav is 16-bit PCM, .flac, .ogg Vorbis, and every other format the
// library writes by its extension), or none.
std::optional<int> sound_format_for(const std::filesystem::path& file, int sample_rate);
// The extensions sound_format_for knows, for a message.
std::string known_sound_extensions();

// A sound file written through libsndfile into a temporary file beside
// it, which becomes the file only once complete: a run that fails or is
// stopped leaves no partial file behind. Failures throw
// std::runtime_error with a message naming the file.
class SoundFileSink : public SampleSink {
public:
    SoundFileSink(std::filesystem::path target, int sample_rate, int format);
    ~SoundFileSink() override;
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    void write(std::span<const std::int16_t> samples) override;
    // Closes the file and puts it in place.
    void commit();

private:
    [[noreturn]] void fail(const std::string& why);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
};

}  // namespace play

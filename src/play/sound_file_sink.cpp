/*
 * Turns a file name's extension into a libsndfile format and writes 16-bit mono samples through
 * it. The format is looked up in a short table of usual choices, then among the library's major
 * formats, each candidate being tested against the sample rate. The sink opens a temporary file
 * next to the target, takes samples through write, and renames the file in commit. Until that
 * rename succeeds, destroying the sink discards the file. Errors go through fail, which throws.
 */
#include "play/sound_file_sink.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "machine/sample_rate.h"

namespace play {

namespace {

std::string lower_extension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // tolower is undefined for negative values, so each char goes in as unsigned; "Song.OGG" gives
    // "ogg".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool writable(int format, int sample_rate) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = format;
    return sf_format_check(&info) != 0;
}

struct Named {
    const char* extension;
    int format;
};

// Where the library's own extension is not the one people use, or where a
// container holds more than one codec and one is the usual choice.
constexpr Named preferred[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},          {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},          {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},           {"aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// The library answers through the pointer; count stays 0 if it writes nothing, and the callers'
// loops then do not run.
int count_of(int command) {
    int count = 0;
    sf_command(nullptr, command, &count, sizeof count);
    return count;
}

SF_FORMAT_INFO format_info(int command, int index) {
    SF_FORMAT_INFO info{};
    // On the way in, format holds the index; the library replaces it with the format code found
    // there.
    info.format = index;
    sf_command(nullptr, command, &info, sizeof info);
    return info;
}

// A major format's subtype for our samples: 16-bit PCM where it takes it,
// else the first it takes.
std::optional<int> with_subtype(int major, int sample_rate) {
    if (writable(major | SF_FORMAT_PCM_16, sample_rate)) return major | SF_FORMAT_PCM_16;
    int subtypes = count_of(SFC_GET_FORMAT_SUBTYPE_COUNT);
    for (int i = 0; i < subtypes; ++i) {
        int format = major | format_info(SFC_GET_FORMAT_SUBTYPE, i).format;
        if (writable(format, sample_rate)) return format;
    }
    return std::nullopt;
}

std::string system_error_text() { return std::system_category().message(errno); }

}  // namespace

std::optional<int> sound_format_for(const std::filesystem::path& file, int sample_rate) {
    std::string extension = lower_extension(file);
    if (extension.empty()) return std::nullopt;
    for (const Named& named : preferred) {
        if (extension == named.extension) {
            // An extension in the table is settled here: if the library cannot write its codec at
            // this rate, the answer is none, with no search for another codec.
            if (writable(named.format, sample_rate)) return named.format;
            return std::nullopt;
        }
    }
    int majors = count_of(SFC_GET_FORMAT_MAJOR_COUNT);
    for (int i = 0; i < majors; ++i) {
        SF_FORMAT_INFO info = format_info(SFC_GET_FORMAT_MAJOR, i);
        if (info.extension != nullptr && extension == info.extension) return with_subtype(info.format, sample_rate);
    }
    return std::nullopt;
}

std::string known_sound_extensions() {
    std::string list = "wav, flac, ogg";
    int majors = count_of(SFC_GET_FORMAT_MAJOR_COUNT);
    for (int i = 0; i < majors; ++i) {
        SF_FORMAT_INFO info = format_info(SFC_GET_FORMAT_MAJOR, i);
        if (info.extension == nullptr) continue;
        std::string extension = info.extension;
        if (extension == "wav" || extension == "flac" || extension == "oga") continue;
        // Tested at the default rate, so sound_format_for may still refuse a listed extension at
        // another rate.
        if (sound_format_for("x." + extension, machine::default_sample_rate)) list += ", " + extension;
    }
    return list;
}

SoundFileSink::SoundFileSink(std::filesystem::path target, int sample_rate, int format) : target_(std::move(target)) {
    std::error_code error;
    // Caught before any rendering, as the rename in commit would otherwise be the first step to
    // fail. With the error argument, a target that does not exist yet is no failure.
    if (std::filesystem::is_directory(target_, error)) fail("it is a directory");
    // The temporary file shares the target's directory, which keeps the rename within one
    // directory. For "tune.wav" the parent is empty, so the pattern becomes "./.tune.wav.XXXXXX".
    std::filesystem::path directory = target_.parent_path();
    if (directory.empty()) directory = ".";
    std::string hidden(1, '.');
    hidden.append(target_.filename().string());
    hidden.append(".XXXXXX");
    std::string pattern = (directory / hidden).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail(system_error_text());
    // mkstemp has put the real name in place of the X's.
    temporary_ = pattern;
    // As a new file would be made: mkstemp keeps it to its owner.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = format;
    fd_ = fd;
    // SF_FALSE leaves the descriptor ours, so sf_close does not close it and each path that ends
    // the file closes both.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) fail(sf_strerror(nullptr));
}

// After a successful commit all three members are empty and nothing happens here; otherwise the
// temporary file is removed.
SoundFileSink::~SoundFileSink() {
    if (file_ != nullptr) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void SoundFileSink::fail(const std::string& why) {
    throw std::runtime_error("cannot write " + target_.string() + ": " + why);
}

void SoundFileSink::write(std::span<const std::int16_t> samples) {
    auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(file_, samples.data(), count) != count) fail(sf_strerror(file_));
}

// Each handle is cleared before its close is checked, so that the destructor does not close it
// again when fail throws. The library goes first, as it may still write through the descriptor.
// temporary_ keeps its name until the rename has succeeded, which lets the destructor remove the
// file after any earlier failure.
void SoundFileSink::commit() {
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0) fail(sf_strerror(nullptr));
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(system_error_text());
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(system_error_text());
    temporary_.clear();
}

}  // namespace play

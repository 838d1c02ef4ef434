#include "play/sound_file_sink.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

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

// Whether the library opens such a sound for writing onto a descriptor,
// as the sinks do: some formats it names it cannot write after all (no
// encoder, or only by a file's name), which only trying tells.
bool writable(int format, int sample_rate) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = format;
    if (sf_format_check(&info) == 0) return false;
    int fd = ::memfd_create("pctune-play-format", MFD_CLOEXEC);
    if (fd < 0) return true;  // cannot try: the open will tell
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file != nullptr) sf_close(file);
    ::close(fd);
    return file != nullptr;
}

struct Named {
    const char* extension;
    int format;
};

// Where the library's own extension is not the one people use, or where a
// container holds more than one codec and one is the usual choice.
constexpr Named preferred[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},          {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},          {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}, {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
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

// What went wrong in a write: the system's reason where there is one,
// else the library's.
std::string failure_text(int error, SNDFILE* file) {
    if (error == EFBIG) return "the file size limit was reached";
    if (error != 0) return std::system_category().message(error);
    return sf_strerror(file);
}

// Samples handed to the library at a time: 64 KiB of them.
constexpr std::size_t block_samples = 32768;
// Through a relay, at most this many at a time: however little a codec
// packs them, what it writes for them fits the relay's room.
constexpr std::size_t relay_piece_samples = StreamRelay::relay_room / 8;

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

bool written_as_it_goes(int format, int sample_rate) {
    // WAV streams through a sink of our own, which knows the length first.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open_fd(ends[1], SFM_WRITE, &info, SF_FALSE);
    if (file != nullptr) sf_close(file);
    ::close(ends[0]);
    ::close(ends[1]);
    return file != nullptr;
}

std::string known_sound_extensions(int sample_rate) {
    // Our own names first, then the library's, each once and only where
    // the library writes it at that rate.
    std::vector<std::string> names;
    for (const Named& named : preferred) names.emplace_back(named.extension);
    int majors = count_of(SFC_GET_FORMAT_MAJOR_COUNT);
    for (int i = 0; i < majors; ++i) {
        SF_FORMAT_INFO info = format_info(SFC_GET_FORMAT_MAJOR, i);
        if (info.extension != nullptr) names.emplace_back(info.extension);
    }
    std::vector<std::string> known;
    for (const std::string& name : names) {
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        if (sound_format_for("x." + name, sample_rate)) known.push_back(name);
    }
    std::string list;
    for (const std::string& name : known) list += (list.empty() ? "" : ", ") + name;
    return list;
}

SoundFileSink::SoundFileSink(std::string name, int fd, std::filesystem::path temporary, std::filesystem::path target,
                             int sample_rate, int format, std::function<void()> interrupted)
    : name_(std::move(name)),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      interrupted_(std::move(interrupted)),
      fd_(fd) {
    open(fd, sample_rate, format);
}

SoundFileSink::SoundFileSink(std::string name, std::unique_ptr<StreamRelay> relay, int sample_rate, int format,
                             std::function<void()> interrupted)
    : name_(std::move(name)), interrupted_(std::move(interrupted)), relay_(std::move(relay)) {
    open(relay_->input(), sample_rate, format);
    relay_->pass_on();
}

void SoundFileSink::open(int fd, int sample_rate, int format) {
    pending_.reserve(block_samples);
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = format;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        // No destructor follows a constructor that throws.
        std::string why = sf_strerror(nullptr);
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        relay_.reset();
        fail(why);
    }
}

SoundFileSink::~SoundFileSink() {
    if (relay_) relay_->abandon();
    if (file_ != nullptr) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void SoundFileSink::fail(const std::string& why) { throw std::runtime_error("cannot write " + name_ + ": " + why); }

void SoundFileSink::write(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        std::size_t count = std::min(samples.size(), block_samples - pending_.size());
        pending_.insert(pending_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        samples = samples.subspan(count);
        if (pending_.size() == block_samples) flush();
    }
}

void SoundFileSink::flush() {
    // Through a relay, in pieces that its pipe always has room for.
    std::size_t piece = relay_ ? relay_piece_samples : pending_.size();
    for (std::size_t done = 0; done < pending_.size(); done += piece) {
        auto count = static_cast<sf_count_t>(std::min(piece, pending_.size() - done));
        errno = 0;
        if (sf_write_short(file_, pending_.data() + done, count) != count) {
            int error = errno;
            // A signal (a reader gone, say) ends the run as signals do.
            if (interrupted_) interrupted_();
            fail(failure_text(error, file_));
        }
        if (relay_) relay_->collect();
    }
    pending_.clear();
    if (relay_) relay_->pass_on();
}

void SoundFileSink::commit() {
    flush();
    SNDFILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (sf_close(file) != 0) fail(failure_text(errno, nullptr));
    if (relay_) {
        relay_->close();
        return;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(system_error_text());
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(system_error_text());
    temporary_.clear();
}

}  // namespace play

#include "play/device_writer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "machine/speaker/speaker_synth.h"

namespace play {

namespace {
constexpr std::int64_t rate = machine::SpeakerSynth::sample_rate;
}  // namespace

DeviceWriter::DeviceWriter(std::unique_ptr<host::AlsaOutput> output)
    : output_(std::move(output)),
      period_frames_(output_->period_frames()),
      buffer_frames_(output_->buffer_frames()),
      event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void DeviceWriter::clear_event() {
    std::uint64_t count = 0;
    if (event_.valid()) [[maybe_unused]]
        ssize_t ignored = ::read(event_.get(), &count, sizeof count);
}

void DeviceWriter::tell() {
    std::uint64_t one = 1;
    if (event_.valid()) [[maybe_unused]]
        ssize_t ignored = ::write(event_.get(), &one, sizeof one);
}

bool DeviceWriter::ready() {
    std::lock_guard lock(mutex_);
    return !has_next_;
}

void DeviceWriter::hand(std::vector<std::int16_t>& block) {
    std::lock_guard lock(mutex_);
    next_.swap(block);
    has_next_ = true;
    // Only a thread waiting for it is woken: one that paces itself sleeps on.
    if (waiting_) woken_.notify_all();
}

void DeviceWriter::finish() {
    std::lock_guard lock(mutex_);
    if (end_ == End::None) end_ = End::Drain;
    woken_.notify_all();
}

void DeviceWriter::stop(std::vector<std::int16_t>& last) {
    std::lock_guard lock(mutex_);
    if (end_ != End::Drop) last_.swap(last);
    end_ = End::Drop;
    woken_.notify_all();
}

bool DeviceWriter::done() {
    std::lock_guard lock(mutex_);
    return done_;
}

bool DeviceWriter::wait_done_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return ended_.wait_until(lock, deadline, [&] { return done_; });
}

std::string DeviceWriter::failure() {
    std::lock_guard lock(mutex_);
    return failure_;
}

std::int64_t DeviceWriter::heard_frames() {
    std::lock_guard lock(mutex_);
    if (!anchor_) return 0;
    auto since = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - anchor_->at).count();
    return std::clamp<std::int64_t>(anchor_->frames + since * rate / 1000000, 0, written_);
}

DeviceWriter::Clock::time_point DeviceWriter::moment_of(std::int64_t frames) const {
    std::int64_t ahead = frames - anchor_->frames;
    // In whole seconds first, so that a long tune cannot overflow.
    return anchor_->at + std::chrono::seconds(ahead / rate) +
           std::chrono::nanoseconds((ahead % rate) * 1000000000 / rate);
}

bool DeviceWriter::sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment) {
    woken_.wait_until(lock, moment, [&] { return end_ == End::Drop; });
    return end_ != End::Drop;
}

void DeviceWriter::play_out(std::unique_lock<std::mutex>& lock) {
    if (!clocked_ && anchor_) {
        if (!sleep_until(lock, moment_of(written_))) return;
    } else if (clocked_) {
        lock.unlock();
        std::optional<host::SoundOutput::Fill> fill = output_->fill();
        lock.lock();
        // Most of what it holds played by the clock; the device's own drain,
        // which looks every few milliseconds, then waits only for the rest.
        std::int64_t rest = rate / 50;
        if (fill && fill->playing && fill->delay_frames > rest) {
            auto playing = std::chrono::microseconds((fill->delay_frames - rest) * 1000000 / rate);
            if (!sleep_until(lock, fill->at + playing)) return;
        }
    }
    lock.unlock();
    output_->drain();
    lock.lock();
}

void DeviceWriter::run() {
    std::vector<std::int16_t> block;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!has_next_ && end_ == End::None) {
            waiting_ = true;
            woken_.wait(lock);
            waiting_ = false;
        }
        if (end_ == End::Drop) break;
        if (!has_next_) {
            play_out(lock);
            break;
        }
        block.swap(next_);
        has_next_ = false;
        // Outside the lock, which the program takes as soon as it wakes.
        lock.unlock();
        tell();
        lock.lock();
        auto count = static_cast<std::int64_t>(block.size());
        Clock::time_point now = Clock::now();
        // Without a clock of the device's, all written has been heard by
        // the host's before now only after a stall (the process stopped,
        // say): as a device that ran dry would, the sound goes on from now.
        if (!anchor_ || (!clocked_ && now > moment_of(written_))) anchor_ = Anchor{now, written_};
        // Without a clock of the device's, the host's: never more than the
        // buffer ahead of it.
        if (!clocked_ && !sleep_until(lock, moment_of(written_ + count - buffer_frames_))) break;
        lock.unlock();
        output_->write(block);
        std::optional<host::SoundOutput::Fill> fill = output_->fill();
        lock.lock();
        written_ += count;
        if (!output_->failure().empty()) {
            failure_ = output_->failure();
            break;
        }
        clocked_ = fill && fill->playing;
        if (clocked_) anchor_ = Anchor{fill->at, written_ - fill->delay_frames};
    }
    if (end_ == End::Drop || !failure_.empty()) {
        lock.unlock();
        if (failure_.empty() && !last_.empty()) output_->write(last_);
        output_->drop();
        lock.lock();
    }
    done_ = true;
    ended_.notify_all();
    tell();
}

}  // namespace play

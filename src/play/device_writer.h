#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/host/alsa_output.h"
#include "machine/unique_fd.h"

namespace play {

// The device's side of playing live: a thread of its own writes the blocks
// it is handed, so that a device stuck in a write (the file plugin into a
// FIFO nobody reads) holds that thread alone. A device that keeps no time
// of its own (the null device, the file plugin) takes samples as fast as
// they come; the thread then keeps them at most a buffer ahead of the host
// clock, so that a tune takes its time on any device.
//
// The thread keeps this alive: when it cannot be ended in time, it is left
// behind with it.
class DeviceWriter {
public:
    using Clock = std::chrono::steady_clock;

    explicit DeviceWriter(std::unique_ptr<host::AlsaOutput> output);

    int period_frames() const { return period_frames_; }

    // Readable whenever the writer took a block, ended or failed; emptied
    // by clear_event() before the state is looked at. -1 without one.
    int event_fd() const { return event_.get(); }
    void clear_event();

    // Whether another block may be handed: the last one was taken.
    bool ready();
    // The block handed over (swapped with an empty one); only when ready.
    void hand(std::vector<std::int16_t>& block);
    // After the last block: what was handed plays out.
    void finish();
    // At once: what was handed and not yet written is left out, last is
    // written (the sound brought to rest, say) and the device stops,
    // dropping what it holds.
    void stop(std::vector<std::int16_t>& last);
    // Whether the thread is through with the device.
    bool done();
    // Waits for done() until the deadline; whether it came.
    bool wait_done_until(Clock::time_point deadline);
    // Why the device failed, ALSA's words; the thread then writes no more.
    std::string failure();

    // How many of the frames written have been heard by now, as the
    // device's clock or, without one, the host's says.
    std::int64_t heard_frames();

    // The thread's body.
    void run();

private:
    enum class End { None, Drain, Drop };
    // Where the host clock says the device plays: frames written at a
    // moment.
    struct Anchor {
        Clock::time_point at;
        std::int64_t frames;
    };

    Clock::time_point moment_of(std::int64_t frames) const;
    void tell();
    // Sleeps until moment, or until dropping is asked; whether it is not.
    bool sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment);
    void play_out(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<host::AlsaOutput> output_;  // the thread's alone
    int period_frames_;
    int buffer_frames_;
    machine::UniqueFd event_;

    std::mutex mutex_;
    std::condition_variable woken_;  // a block or an end asked for
    std::condition_variable ended_;
    std::vector<std::int16_t> next_;
    std::vector<std::int16_t> last_;
    bool has_next_ = false;
    bool waiting_ = false;  // the thread waits for a block
    End end_ = End::None;
    bool done_ = false;
    std::string failure_;
    std::int64_t written_ = 0;
    bool clocked_ = false;  // the device told at the last look how much it holds
    std::optional<Anchor> anchor_;
};

}  // namespace play

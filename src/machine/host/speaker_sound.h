#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "machine/host/sound_output.h"
#include "machine/host/sound_timer.h"
#include "machine/speaker/speaker_hardware.h"

namespace host {

// The speaker heard: every change of the speaker's signal lands in the
// sound at the sample its moment gives, a fixed latency later, so that a
// tone lasts exactly as long as it was held. A thread of its own renders
// the samples as they become final and writes them to the output, paced
// by the device's own clock where it tells how much it holds, and rests
// while the speaker is silent. Where the output can take back what it
// holds, the program writes each tick's sound itself when it has acted on
// the tick, and the thread sleeps on.
class SpeakerSound {
public:
    using Clock = std::chrono::steady_clock;

    // How long closing may wait for a thread whose output takes what it is
    // given: that output's own bounds on writing and draining, and room for
    // a busy machine.
    static constexpr std::chrono::seconds usual_close_bound{2};

    // Sound from start on: a change at that moment lands at the output's
    // sample latency_frames(), and the thread writes nothing before it.
    // The thread keeps time by timer; the steady clock without one.
    SpeakerSound(std::unique_ptr<SoundOutput> output, Clock::time_point start,
                 std::shared_ptr<SoundTimer> timer = nullptr);
    ~SpeakerSound();  // closes within usual_close_bound
    SpeakerSound(const SpeakerSound&) = delete;
    SpeakerSound& operator=(const SpeakerSound&) = delete;

    // The speaker is now signal.
    void change(machine::SpeakerSignal signal);
    // The speaker became signal at moment, which caused the change: heard
    // at that moment's sample when it is at most the latency ago (and not
    // yet final), else now.
    void change(machine::SpeakerSignal signal, Clock::time_point moment);
    // No change to come will be caused by a moment before this one: the
    // sound up to it (but not past now) is final, and the thread need not
    // hold it back for a change that is late. Where the output takes back
    // what a change made meanwhile reaches, the sound through that moment
    // is written at once, on the caller's thread, unless that could wait
    // (the device not playing, or the thread at it).
    void no_change_before(Clock::time_point moment);
    // Returns once the changes so far have reached the output (or after a
    // bounded wait): before the process stops, say.
    void settle();
    // From now on changes are not heard: the thread renders through the
    // last one, lets the output play out and ends. Returns at once.
    void begin_close();
    // Begins closing and waits for the thread to end, but not past the
    // deadline: a thread still busy then (stuck inside its output) is left
    // behind with all that it uses, to end by itself or with the process
    // (left_behind.h). Whether the thread ended.
    bool close(Clock::time_point deadline);
    bool close() { return close(Clock::now() + usual_close_bound); }

    // The buffer less one period, room for the thread to wake late; at
    // most 50 ms.
    int latency_frames() const;

private:
    class Render;  // the thread's side, which the thread keeps alive

    std::shared_ptr<Render> render_;
    std::thread thread_;
    bool left_behind_ = false;
};

}  // namespace host

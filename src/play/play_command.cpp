#include "play/play_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "machine/exit_status.h"
#include "machine/host/alsa_output.h"
#include "machine/host/signal_watch.h"
#include "play/diagnosis.h"
#include "play/progress_line.h"
#include "play/sound_file_sink.h"
#include "play/sound_render.h"
#include "play/speaker_sink.h"
#include "play/tune_run.h"
#include "play/wav_stream_sink.h"

namespace play {

namespace {

// A signal that ends the run: unwinds to the top, so that whatever was
// begun (a temporary file, the sound device) is put away on the way.
struct Terminated {
    int signal_number;
};

class PlayActions : public host::SignalActions {
public:
    // The line to take away before the process stops, if one is shown.
    void set_progress(ProgressLine* progress) { progress_ = progress; }

    [[noreturn]] void terminate(int signal_number) override { throw Terminated{signal_number}; }
    void suspend() override {
        if (progress_ != nullptr) progress_->clear();
    }
    void resume() override {}
    void resize() override {}

private:
    ProgressLine* progress_ = nullptr;
};

// Hears a run: the sound, if any, the progress line, if any, and the
// signals at every tick.
class RunListener : public SpeakerListener {
public:
    RunListener(host::SignalWatch& signals, SoundRender* render) : signals_(signals), render_(render) {}

    void show_progress(ProgressLine* progress, const TuneRun* run) {
        progress_ = progress;
        run_ = run;
    }
    void speaker_changed(std::uint64_t at, machine::SpeakerSignal signal) override {
        if (render_ != nullptr) render_->speaker_changed(at, signal);
        on_ = signal.sounding;
    }
    void time_reached(std::uint64_t now) override {
        signals_.act();
        if (render_ != nullptr) render_->time_reached(now);
        if (progress_ != nullptr && run_ != nullptr) {
            progress_->show(now, status_phrase(run_->notes(), run_->current_divisor(), on_));
        }
    }

private:
    host::SignalWatch& signals_;
    SoundRender* render_;
    ProgressLine* progress_ = nullptr;
    const TuneRun* run_ = nullptr;
    bool on_ = false;
};

void say(const std::string& text) { std::fprintf(stderr, "pctune-play: %s\n", text.c_str()); }

// Whether the file can be read, said as the shell would when it cannot.
bool readable_music_file(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        say(name + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        say(name + ": is a directory, not a music file");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        say(name + ": not a regular file (pctune reads music files from disk)");
        return false;
    }
    if (::access(name.c_str(), R_OK) != 0) {
        say(name + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

TuneOutcome run_tune(const std::string& file, RunListener& listener, ProgressLine* progress = nullptr) {
    TuneRun run(file, &listener);
    listener.show_progress(progress, &run);
    TuneOutcome outcome = run.run();
    if (progress != nullptr) progress->clear();
    return outcome;
}

// What stopped a tune, on standard error: 1.
int report(const PlayOptions& options, const TuneOutcome& outcome) {
    if (outcome.played()) return 0;
    std::fprintf(stderr, "%s\n",
                 diagnosis_line(options.music_file, diagnose(outcome, options.music_file), outcome).c_str());
    return 1;
}

// The tune rendered at the options' rate into the sink, to its end.
TuneOutcome render_into(const PlayOptions& options, host::SignalWatch& signals, SampleSink& sink) {
    SoundRender render(options.sample_rate, sink);
    RunListener listener(signals, &render);
    TuneOutcome outcome = run_tune(options.music_file, listener);
    render.finish(outcome.end_clocks);
    return outcome;
}

int write_sound(const PlayOptions& options, host::SignalWatch& signals, const TuneOutcome& first) {
    if (options.output == "-") {
        if (::isatty(STDOUT_FILENO)) {
            say("will not write sound to a terminal; redirect standard output or pipe it to a player");
            return 2;
        }
        std::int64_t total_samples = SoundRender::total_samples(options.sample_rate, first.end_clocks);
        WavStreamSink sink(STDOUT_FILENO, options.sample_rate, total_samples, [&] { signals.act(); });
        TuneOutcome outcome = render_into(options, signals, sink);
        sink.finish();
        return report(options, outcome);
    }
    std::optional<int> format = sound_format_for(options.output, options.sample_rate);
    if (!format) {
        say("cannot tell a sound format at " + std::to_string(options.sample_rate) + " Hz from the name " +
            options.output + "; the extensions known are " + known_sound_extensions());
        return 2;
    }
    SoundFileSink sink(options.output, options.sample_rate, *format);
    TuneOutcome outcome = render_into(options, signals, sink);
    sink.commit();
    return report(options, outcome);
}

int play_sound(const PlayOptions& options, host::SignalWatch& signals, ProgressLine* progress) {
    std::unique_ptr<host::AlsaOutput> output = host::AlsaOutput::open("default");
    if (!output) {
        say("cannot open the sound device (ALSA's default); to save the sound instead, use -o FILE");
        return 1;
    }
    SpeakerSink sink(std::move(output), signals);
    SoundRender render(machine::SpeakerSynth::sample_rate, sink);
    RunListener listener(signals, &render);
    TuneOutcome outcome;
    try {
        outcome = run_tune(options.music_file, listener, progress);
    } catch (const Terminated&) {
        // Stopped in the middle of a tone: the sound still ends at rest.
        render.silence_now();
        sink.drain();
        throw;
    }
    render.finish(outcome.end_clocks);
    sink.drain();
    return report(options, outcome);
}

}  // namespace

int run_play_command(const PlayOptions& options) {
    if (!readable_music_file(options.music_file)) return 1;
    bool progress_wanted = options.output.empty() && !options.check && ::isatty(STDERR_FILENO);
    std::optional<ProgressLine> progress;
    PlayActions actions;
    host::SignalWatch signals;
    signals.set_actions(&actions);
    try {
        // A first run without sound says how long the tune is and where it
        // stops, before anything is sounded or written.
        RunListener quiet(signals, nullptr);
        TuneOutcome first = run_tune(options.music_file, quiet);
        if (options.check) return report(options, first);
        if (!options.output.empty()) return write_sound(options, signals, first);
        if (progress_wanted) progress.emplace(stderr, first.end_clocks);
        actions.set_progress(progress ? &*progress : nullptr);
        return play_sound(options, signals, progress ? &*progress : nullptr);
    } catch (const Terminated& terminated) {
        if (progress) progress->clear();
        return machine::signal_exit_status(terminated.signal_number);
    } catch (const std::runtime_error& error) {
        if (progress) progress->clear();
        say(error.what());
        return 1;
    }
}

}  // namespace play

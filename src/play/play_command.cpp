#include "play/play_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/exit_status.h"
#include "machine/host/signal_watch.h"
#include "play/output_signals.h"
#include "play/output_target.h"
#include "play/progress_line.h"
#include "play/sound_output.h"
#include "play/sound_render.h"
#include "play/speaker_sink.h"
#include "tune/command_line.h"
#include "tune/diagnosis.h"
#include "tune/tune_run.h"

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

    // Terminated is not a std::exception, so it passes the handler for runtime errors and needs
    // the ones written for it.
    [[noreturn]] void terminate(int signal_number) override { throw Terminated{signal_number}; }
    void suspend() override {
        if (progress_ != nullptr) progress_->clear();
    }
    // Nothing to redraw here: clear() forgets the shown text, so the next tick draws the line
    // again.
    void resume() override {}
    // ProgressLine::show() asks for the terminal's width each time, so a new size needs no action.
    void resize() override {}

private:
    ProgressLine* progress_ = nullptr;
};

// Hears a run: the sound, if any, the progress line, if any, and the
// signals at every tick. The progress is shown only while run_tune runs
// the tune it reads it from.
class RunListener : public machine::SpeakerListener {
public:
    // Both are borrowed and must outlive the listener. A null render makes a silent run.
    RunListener(host::SignalWatch& signals, SoundRender* render) : signals_(signals), render_(render) {}

    void show_progress(ProgressLine* progress, const tune::TuneRun* run) {
        progress_ = progress;
        run_ = run;
    }
    void speaker_changed(std::uint64_t at, machine::SpeakerSignal signal) override {
        if (render_ != nullptr) render_->speaker_changed(at, signal);
        on_ = signal.sounding;
    }
    void time_reached(std::uint64_t now) override {
        act_on_signals(signals_);
        if (render_ != nullptr) render_->time_reached(now);
        if (progress_ != nullptr && run_ != nullptr) {
            progress_->show(now, status_phrase(run_->notes(), run_->current_divisor(), on_));
        }
    }

private:
    host::SignalWatch& signals_;
    SoundRender* render_;
    ProgressLine* progress_ = nullptr;
    const tune::TuneRun* run_ = nullptr;
    bool on_ = false;
};

constexpr const char* program = "pctune-play";

void say(std::ostream& err, const std::string& text) { err << program << ": " << text << std::endl; }

// Whether the file can be read, said as the shell would when it cannot.
bool readable_music_file(const std::string& name, std::ostream& err) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        say(err, name + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        say(err, name + ": is a directory, not a music file");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        say(err, name + ": not a regular file (pctune reads music files from disk)");
        return false;
    }
    if (::access(name.c_str(), R_OK) != 0) {
        say(err, name + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// The listener shows the run's progress for as long as the run lasts, and
// is told to stop before the run is gone, however it ends.
class ProgressShown {
public:
    ProgressShown(RunListener& listener, ProgressLine* progress, const tune::TuneRun& run) : listener_(listener) {
        listener_.show_progress(progress, &run);
    }
    ~ProgressShown() { listener_.show_progress(nullptr, nullptr); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    RunListener& listener_;
};

tune::TuneOutcome run_tune(const std::string& file, RunListener& listener, ProgressLine* progress = nullptr) {
    tune::TuneRun run(file, &listener);
    ProgressShown shown(listener, progress, run);
    tune::TuneOutcome outcome = run.run();
    // A line that follows the sound stays until the sound has played out.
    if (progress != nullptr && !progress->following()) progress->clear();
    return outcome;
}

// What stopped a tune, on standard error: 1.
int report(const PlayOptions& options, const tune::TuneOutcome& outcome, std::ostream& err) {
    if (outcome.played()) return tune::exit_done;
    err << tune::diagnosis_line(options.music_file, tune::diagnose(outcome, options.music_file), outcome) << std::endl;
    return tune::exit_failed;
}

// The tune rendered at the options' rate into the sink, to its end.
tune::TuneOutcome render_into(const PlayOptions& options, host::SignalWatch& signals, SampleSink& sink) {
    SoundRender render(options.sample_rate, sink);
    RunListener listener(signals, &render);
    tune::TuneOutcome outcome = run_tune(options.music_file, listener);
    render.finish(outcome.end_clocks);
    return outcome;
}

int write_sound(const PlayOptions& options, const OutputTarget& target, host::SignalWatch& signals,
                const tune::TuneOutcome& first, std::ostream& err) {
    // Nothing sounded: nothing to write, and a file there stays as it was.
    if (!first.played() && first.ticks == 0) return report(options, first, err);
    std::unique_ptr<SoundOutput> sink = open_sound_output(
        target, options.sample_rate, SoundRender::total_samples(options.sample_rate, first.end_clocks),
        [&] { act_on_signals(signals); });
    tune::TuneOutcome outcome = render_into(options, signals, *sink);
    sink->commit();
    return report(options, outcome, err);
}

int play_sound(const PlayOptions& options, host::SignalWatch& signals, ProgressLine* progress, std::ostream& err) {
    std::string problem;
    std::unique_ptr<SpeakerSink> sink =
        SpeakerSink::open(options.device.empty() ? "default" : options.device, signals, problem);
    if (!sink) {
        say(err, problem);
        return tune::exit_failed;
    }
    if (progress != nullptr) {
        // The line follows the sound heard, a long buffer after it is made.
        progress->follow([&sink] { return sink->heard_clocks(); });
        sink->on_wake([progress] { progress->refresh(); });
    }
    SoundRender render(machine::SpeakerSynth::sample_rate, *sink);
    RunListener listener(signals, &render);
    tune::TuneOutcome outcome;
    try {
        outcome = run_tune(options.music_file, listener, progress);
    } catch (const Terminated&) {
        // Stopped in the middle of a tone: the sound still ends at rest.
        sink->begin_stop();
        render.silence_now();
        sink->stop();
        throw;
    }
    render.finish(outcome.end_clocks);
    sink->drain();
    if (progress != nullptr) progress->clear();
    return report(options, outcome, err);
}

}  // namespace

int run_play_command(const PlayOptions& options, std::ostream& err) {
    if (!readable_music_file(options.music_file, err)) return tune::exit_failed;
    bool progress_wanted = options.output.empty() && !options.check && ::isatty(STDERR_FILENO);
    std::optional<ProgressLine> progress;
    PlayActions actions;
    host::SignalWatch signals;
    OutputSignals output_signals;
    signals.set_actions(&actions);
    try {
        std::optional<OutputTarget> target;
        if (!options.output.empty())
            target = find_output_target(options.output, options.music_file, options.sample_rate);
        // A first run without sound says how long the tune is and where it
        // stops, before anything is sounded or written.
        RunListener quiet(signals, nullptr);
        tune::TuneOutcome first = run_tune(options.music_file, quiet);
        if (options.check) return report(options, first, err);
        if (target) return write_sound(options, *target, signals, first, err);
        if (progress_wanted) progress.emplace(stderr, first.end_clocks);
        actions.set_progress(progress ? &*progress : nullptr);
        return play_sound(options, signals, progress ? &*progress : nullptr, err);
    } catch (const Terminated& terminated) {
        if (progress) progress->clear();
        return machine::signal_exit_status(terminated.signal_number);
    } catch (const OutputRefused& refused) {
        if (refused.status() == tune::exit_usage) return tune::usage_error(err, program, refused.what());
        say(err, refused.what());
        return refused.status();
    } catch (const std::runtime_error& error) {
        if (progress) progress->clear();
        say(err, error.what());
        return tune::exit_failed;
    }
}

int run_command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parse_play_options(arguments, out, err);
    if (!parsed.options) return parsed.exit_status;
    try {
        return run_play_command(*parsed.options, err);
    } catch (const std::exception& error) {
        // Not a problem of the file or the command line: say so plainly.
        say(err, std::string("internal error: ") + error.what());
        return tune::exit_internal;
    }
}

}  // namespace play

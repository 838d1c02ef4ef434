#include "play/play_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/exit_status.h"
#include "machine/host/signal_watch.h"
#include "play/key_watch.h"
#include "play/music_input.h"
#include "play/notes_listing.h"
#include "play/output_signals.h"
#include "play/output_target.h"
#include "play/progress_line.h"
#include "play/sample_window.h"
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

// A key typed on the terminal while playing: it stops playing, as in pctune.
struct KeyStopped {};

class PlayActions : public host::SignalActions {
public:
    // The line to take away before the process stops, if one is shown.
    void set_progress(ProgressLine* progress) { progress_ = progress; }
    void set_keys(KeyWatch* keys) { keys_ = keys; }

    [[noreturn]] void terminate(int signal_number) override { throw Terminated{signal_number}; }
    void suspend() override {
        if (progress_ != nullptr) progress_->clear();
        if (keys_ != nullptr) keys_->give_back();
    }
    void resume() override {
        if (keys_ != nullptr) keys_->take_again();
    }
    void resize() override {}

private:
    ProgressLine* progress_ = nullptr;
    KeyWatch* keys_ = nullptr;
};

void stop_at_a_key(KeyWatch* keys) {
    if (keys != nullptr && keys->pressed()) throw KeyStopped{};
}

// Hears a run: the sound, if any, the progress line, if any, the keys, if
// watched, and the signals at every tick. The progress is shown only while
// run_tune runs the tune it reads it from.
class RunListener : public machine::SpeakerListener {
public:
    RunListener(host::SignalWatch& signals, SoundRender* render, KeyWatch* keys = nullptr)
        : signals_(signals), render_(render), keys_(keys) {}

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
        stop_at_a_key(keys_);
        if (render_ != nullptr) render_->time_reached(now);
        if (progress_ != nullptr && run_ != nullptr) {
            progress_->show(now, status_phrase(run_->notes(), run_->current_divisor(), on_));
        }
    }

private:
    host::SignalWatch& signals_;
    SoundRender* render_;
    KeyWatch* keys_;
    ProgressLine* progress_ = nullptr;
    const tune::TuneRun* run_ = nullptr;
    bool on_ = false;
};

constexpr const char* program = "pctune-play";

void say(std::ostream& err, const std::string& text) { err << program << ": " << text << std::endl; }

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

tune::TuneOutcome run_tune(const std::filesystem::path& file, RunListener& listener, ProgressLine* progress = nullptr) {
    tune::TuneRun run(file, &listener);
    ProgressShown shown(listener, progress, run);
    tune::TuneOutcome outcome = run.run();
    // A line that follows the sound stays until the sound has played out.
    if (progress != nullptr && !progress->following()) progress->clear();
    return outcome;
}

// A music file to play, and how a first run without sound ended: how long
// it is and where it stops, known before anything is sounded or written.
struct Tune {
    MusicInput input;
    tune::TuneOutcome first;
};

// What the options ask of a tune: the samples from..to at a rate, and the
// moments they stand for.
struct Part {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::uint64_t from_clocks = 0;
    std::uint64_t to_clocks = 0;

    std::int64_t samples() const { return to - from; }
};

Part part_of(const PlayOptions& options, const tune::TuneOutcome& first, int rate) {
    constexpr std::uint64_t tick = machine::timer_clocks_per_tick;
    const std::uint64_t end = first.end_clocks;
    Part part;
    part.from_clocks = std::min(options.start_tick * tick, end);
    part.to_clocks = end;
    if (options.length_ticks) part.to_clocks = std::min(part.from_clocks + *options.length_ticks * tick, end);
    // From the start: with the lead before it, where a first tone rises.
    part.from = part.from_clocks == 0 ? 0 : SoundRender::sample_at(rate, part.from_clocks);
    // To the end: through the last step's settling, as a whole tune.
    part.to =
        part.to_clocks == end ? SoundRender::total_samples(rate, end) : SoundRender::sample_at(rate, part.to_clocks);
    if (options.start_tick * tick >= end && options.start_tick > 0) part.to = part.from;
    return part;
}

// What the run needs at every step.
struct Context {
    const PlayOptions& options;
    host::SignalWatch& signals;
    std::ostream& out;
    std::ostream& err;
};

// What stopped a tune, on standard error: 1.
int report(const Context& context, const Tune& tune, const tune::TuneOutcome& outcome) {
    if (outcome.played()) return tune::exit_done;
    context.err << tune::diagnosis_line(tune.input.label(), tune::diagnose(outcome, tune.input.path()), outcome)
                << std::endl;
    return tune::exit_failed;
}

// The part of the tune rendered at the options' rate into the sink.
tune::TuneOutcome render_into(const Context& context, const Tune& tune, SampleSink& sink) {
    Part part = part_of(context.options, tune.first, context.options.sample_rate);
    SampleWindow window(sink, part.from, part.to);
    SoundRender render(context.options.sample_rate, window, context.options.volume);
    RunListener listener(context.signals, &render);
    tune::TuneOutcome outcome = run_tune(tune.input.path(), listener);
    render.finish(outcome.end_clocks);
    return outcome;
}

// The tunes one after another, the list as many times as asked, as one
// sound; each refusal said once.
int write_sound(const Context& context, const OutputTarget& target, const std::vector<const Tune*>& tunes) {
    const int rate = context.options.sample_rate;
    std::int64_t total = 0;
    bool sounded = false;
    for (const Tune* tune : tunes) {
        total += part_of(context.options, tune->first, rate).samples();
        sounded = sounded || tune->first.played() || tune->first.ticks > 0;
    }
    total *= context.options.repeat;
    int status = tune::exit_done;
    // Nothing sounded: nothing to write, and a file there stays as it was.
    if (!sounded) {
        for (const Tune* tune : tunes) status = std::max(status, report(context, *tune, tune->first));
        return status;
    }
    std::unique_ptr<SoundOutput> sink =
        open_sound_output(target, rate, total, [&] { act_on_signals(context.signals); });
    for (int time = 0; time < context.options.repeat; ++time) {
        for (const Tune* tune : tunes) {
            tune::TuneOutcome outcome = render_into(context, *tune, *sink);
            if (time == 0) status = std::max(status, report(context, *tune, outcome));
        }
    }
    sink->commit();
    return status;
}

// The output named, for all the music files: refused when it is any of them.
OutputTarget output_target(const std::string& name, const std::vector<Tune>& tunes, int rate) {
    std::optional<OutputTarget> target;
    for (const Tune& tune : tunes) target = find_output_target(name, tune.input.path(), rate);
    return *target;
}

bool is_directory(const std::string& name) {
    struct stat status {};
    return name != "-" && ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Each tune into FOLDER/NAME.wav; every name is found, and checked, before
// anything is written.
int write_into_folder(const Context& context, const std::vector<Tune>& tunes) {
    std::vector<OutputTarget> targets;
    std::map<std::string, std::string> taken;  // the file written, by whom
    for (const Tune& tune : tunes) {
        std::string name = (std::filesystem::path(context.options.output) / (tune.input.stem() + ".wav")).string();
        auto [at, added] = taken.emplace(name, tune.input.label());
        if (!added) {
            throw OutputRefused(tune::exit_usage,
                                at->second + " and " + tune.input.label() + " would both be written to " + name);
        }
        targets.push_back(output_target(name, tunes, context.options.sample_rate));
    }
    int status = tune::exit_done;
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        status = std::max(status, write_sound(context, targets[i], {&tunes[i]}));
    }
    return status;
}

int check_tunes(const Context& context, const std::vector<Tune>& tunes) {
    int status = tune::exit_done;
    for (const Tune& tune : tunes) status = std::max(status, report(context, tune, tune.first));
    return status;
}

int print_tune_notes(const Context& context, const std::vector<Tune>& tunes) {
    const bool csv = context.options.notes_format == NotesFormat::csv;
    int status = tune::exit_done;
    for (const Tune& tune : tunes) {
        // Several tables: as text each under its file's name, as CSV one
        // table whose rows name their file.
        std::optional<std::string> file;
        if (tunes.size() > 1 && csv) file = tune.input.label();
        if (tunes.size() > 1 && !csv)
            context.out << (&tune == &tunes.front() ? "" : "\n") << tune.input.label() << ":\n";
        NotesListing listing = list_notes(tune.input.path());
        print_notes(listing.rows, context.options.notes_format, context.out, file, !csv || &tune == &tunes.front());
        context.out.flush();
        status = std::max(status, report(context, tune, listing.outcome));
    }
    return status;
}

// One tune through the device, its part as the options ask; what stopped
// it said when asked.
int play_tune(const Context& context, const Tune& tune, KeyWatch* keys, PlayActions& actions, bool progress_wanted,
              bool say_refusal) {
    std::string problem;
    std::unique_ptr<SpeakerSink> sink = SpeakerSink::open(context.options.device, context.signals, problem);
    if (!sink) throw std::runtime_error(problem);
    constexpr int rate = machine::SpeakerSynth::sample_rate;
    const Part part = part_of(context.options, tune.first, rate);
    std::optional<ProgressLine> shown;
    if (progress_wanted) shown.emplace(stderr, part.to_clocks);
    ProgressLine* progress = shown ? &*shown : nullptr;
    actions.set_progress(progress);
    if (progress != nullptr) {
        // The line follows the sound heard, a long buffer after it is made.
        progress->follow([&sink, &part] { return part.from_clocks + sink->heard_clocks(); });
    }
    sink->on_wake([progress, keys] {
        if (progress != nullptr) progress->refresh();
        stop_at_a_key(keys);
    });
    SampleWindow window(*sink, part.from, part.to);
    SoundRender render(rate, window, context.options.volume);
    RunListener listener(context.signals, &render, keys);
    tune::TuneOutcome outcome;
    try {
        outcome = run_tune(tune.input.path(), listener, progress);
        render.finish(outcome.end_clocks);
        sink->drain();
    } catch (...) {
        // Stopped in the middle of a tone: the sound still ends at rest.
        sink->begin_stop();
        render.silence_now();
        sink->stop();
        if (progress != nullptr) progress->clear();
        actions.set_progress(nullptr);
        throw;
    }
    if (progress != nullptr) progress->clear();
    actions.set_progress(nullptr);
    if (!say_refusal) return outcome.played() ? tune::exit_done : tune::exit_failed;
    return report(context, tune, outcome);
}

// The list as many times as asked (0: until a key or a signal); a tune the
// player stops on is said the first time.
int play_tunes(const Context& context, const std::vector<Tune>& tunes, PlayActions& actions) {
    const bool reads_standard_input =
        std::any_of(tunes.begin(), tunes.end(), [](const Tune& tune) { return tune.input.label() == "-"; });
    const bool progress_wanted = !context.options.quiet && ::isatty(STDERR_FILENO);
    std::optional<KeyWatch> keys;
    if (!reads_standard_input) keys.emplace();
    actions.set_keys(keys ? &*keys : nullptr);
    struct KeysPutAway {
        PlayActions& actions;
        ~KeysPutAway() { actions.set_keys(nullptr); }
    } put_away{actions};
    int status = tune::exit_done;
    try {
        for (int time = 0; context.options.repeat == 0 || time < context.options.repeat; ++time) {
            bool heard = false;
            for (const Tune& tune : tunes) {
                heard = heard || part_of(context.options, tune.first, machine::SpeakerSynth::sample_rate).samples() > 0;
                int played = play_tune(context, tune, keys ? &*keys : nullptr, actions, progress_wanted, time == 0);
                status = std::max(status, played);
            }
            // Played without end, a list with nothing to hear would never end.
            if (!heard) break;
        }
    } catch (const KeyStopped&) {
        // A key ends playing as the end of the list does.
    }
    return status;
}

}  // namespace

int run_play_command(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    PlayActions actions;
    host::SignalWatch signals;
    OutputSignals output_signals;
    signals.set_actions(&actions);
    Context context{options, signals, out, err};
    int status = tune::exit_done;
    try {
        std::vector<Tune> tunes;
        for (const std::string& name : options.music_files) {
            std::string problem;
            std::optional<MusicInput> input = MusicInput::open(name, signals, problem);
            if (!input) {
                say(err, problem);
                status = tune::exit_failed;
                continue;
            }
            RunListener quiet(signals, nullptr);
            tune::TuneOutcome first = run_tune(input->path(), quiet);
            tunes.push_back({std::move(*input), std::move(first)});
        }
        if (tunes.empty()) return status;
        int done = tune::exit_done;
        if (options.check) {
            done = check_tunes(context, tunes);
        } else if (options.notes) {
            done = print_tune_notes(context, tunes);
        } else if (!options.output.empty() && is_directory(options.output)) {
            done = write_into_folder(context, tunes);
        } else if (!options.output.empty()) {
            std::vector<const Tune*> all;
            all.reserve(tunes.size());
            for (const Tune& tune : tunes) all.push_back(&tune);
            done = write_sound(context, output_target(options.output, tunes, options.sample_rate), all);
        } else {
            done = play_tunes(context, tunes, actions);
        }
        return std::max(status, done);
    } catch (const Terminated& terminated) {
        return machine::signal_exit_status(terminated.signal_number);
    } catch (const OutputRefused& refused) {
        if (refused.status() == tune::exit_usage) return tune::usage_error(err, program, refused.what());
        say(err, refused.what());
        return refused.status();
    } catch (const std::runtime_error& error) {
        say(err, error.what());
        return tune::exit_failed;
    }
}

int run_command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parse_play_options(arguments, out, err);
    if (!parsed.options) return parsed.exit_status;
    try {
        return run_play_command(*parsed.options, out, err);
    } catch (const std::exception& error) {
        // Not a problem of the file or the command line: say so plainly.
        say(err, std::string("internal error: ") + error.what());
        return tune::exit_internal;
    }
}

}  // namespace play

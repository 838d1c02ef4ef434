/*
 * Loads a music file and plays it on a PlayMachine, turning the way it ended into a TuneOutcome.
 * The constructor fills the note table before any playing; run then opens the file, loads its
 * variables and plays the music section. A refusal, a raised failure and a full play all pass
 * through finish, which silences the speaker and records line, message and time.
 */
#include "tune/tune_run.h"

#include "music/music_file.h"
#include "services/checked_arithmetic.h"
#include "services/dos_text.h"
#include "sound/player.h"

namespace tune {

using services::operator""_cp866;

TuneRun::TuneRun(const std::filesystem::path& music_file, machine::SpeakerListener* listener)
    : pc_(music_file, listener), state_(pc_.machine(), pc_.ports()) {
    sound::fill_note_table(state_.notes);
}

TuneOutcome TuneRun::run() {
    TuneOutcome outcome;
    services::establish_float_environment();
    try {
        state_.files.open_for_input(TuneDirectory::dos_name, music::music_channel);
        if (!music::load_music_file(state_.console, state_.files, state_.variables, TuneDirectory::dos_name)) {
            finish(outcome, TuneEnd::FormatError);
            return outcome;
        }
        // Cleared only once the loader has succeeded, so a refusal or a failure during loading
        // leaves it true.
        outcome.loading = false;
        // Taken before the player reads on, while the count still covers just the lines the loader
        // consumed.
        outcome.music_start = state_.files.lines_read(music::music_channel);
        for (const music::Variable& variable : state_.variables.entries)
            outcome.variable_names.push_back(variable.name);
        sound::PlayOutcome played = sound::play_music_file(state_);
        finish(outcome, played == sound::PlayOutcome::BadCommand ? TuneEnd::BadCommand : TuneEnd::Played);
    } catch (const services::Failure& failure) {
        services::establish_float_environment();
        outcome.failure = failure.number();
        // Printed before finish is called, because finish takes the outcome's message from the
        // last line of the output.
        state_.console.print_line("Ошибка в программе."_cp866);
        finish(outcome, TuneEnd::Failure);
    }
    return outcome;
}

void TuneRun::finish(TuneOutcome& outcome, TuneEnd end) {
    // However the program ends, it leaves the speaker off and the file
    // closed.
    state_.ports.speaker_off();
    pc_.ports().silence();
    outcome.end = end;
    // The line count is read before the channels are closed below.
    outcome.line = state_.files.lines_read(music::music_channel);
    try {
        state_.files.close_all_channels();
    } catch (const services::Failure&) {
        // Closing a file that was only read loses nothing.
    }
    // A played tune keeps an empty message, whatever it printed.
    if (end != TuneEnd::Played) outcome.message = pc_.streams().last_message();
    outcome.ticks = pc_.ports().ticks();
    outcome.end_clocks = pc_.ports().now();
}

}  // namespace tune

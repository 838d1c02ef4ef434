/*
 * Runs the dialogue as a chain of steps. run() calls run_step(), which does one step and returns
 * the next, while phase_ records how a failure in the current step is to be handled. A
 * services::Failure goes to route_error(), which turns phase_ into the step to go on with. The
 * loop has no end condition: exit_program() ends it by silencing the speaker, closing the files
 * and throwing ProgramEnd, which run() turns into the exit status.
 */
#include "flow/program.h"

#include "flow/directory_listing.h"
#include "music/music_file.h"
#include "services/checked_arithmetic.h"
#include "services/dos_text.h"
#include "services/line_input.h"
#include "services/program_end.h"
#include "services/text_operations.h"
#include "sound/speaker_check.h"

namespace flow {

using services::operator""_cp866;

namespace {
constexpr std::string_view path_prompt = "Путь для просмотра (<Enter> - продолжить дальше)> "_cp866;
constexpr std::string_view file_prompt = "Имя музыкального файла (<Enter> - выход)> "_cp866;
}  // namespace

Program::Program(machine::Machine machine) : state_(machine), machine_(machine) {}

int Program::run() {
    int status = 0;
    services::establish_float_environment();
    try {
        Step step = Step::StartUp;
        for (;;) {
            try {
                step = run_step(step);
            } catch (const services::Failure& failure) {
                // The failed step was cut short wherever it threw, so the floating-point settings
                // are made anew before any further step runs.
                services::establish_float_environment();
                step = route_error(failure);
            }
        }
    } catch (const services::ProgramEnd& end) {
        status = end.exit_status;
    }
    state_.console.restore();
    return status;
}

Program::Step Program::run_step(Step step) {
    switch (step) {
        case Step::StartUp:
            phase_ = ErrorPhase::Other;
            fill_note_table();
            state_.console.clear_screen();
            sound::run_speaker_check(state_.ports, state_.console);
            return Step::InitialListing;

        case Step::InitialListing:
            // Set before the work starts, since route_error() has nothing else to go by: a listing
            // that fails here still leads on to the path prompt.
            phase_ = ErrorPhase::InitialListing;
            state_.console.clear_screen();
            flow::list_directory(state_.console, machine_.dos, {});
            print_line({});
            return Step::PathPrompt;

        case Step::PathPrompt:
            phase_ = ErrorPhase::PathPrompt;
            line_text_ = answer(path_prompt);
            if (line_text_.empty()) return Step::FilePrompt;
            flow::list_directory(state_.console, machine_.dos, line_text_);
            print_line({});
            return Step::PathPrompt;

        case Step::FilePrompt:
            phase_ = ErrorPhase::FileOpen;
            file_name_ = answer(file_prompt);
            if (file_name_.empty()) exit_program();
            state_.files.open_for_input(file_name_, music::music_channel);
            // The file is open now. A failure while loading or playing must end the program
            // through ErrorClose, not report a missing file and ask again.
            phase_ = ErrorPhase::Other;
            if (!music::load_music_file(state_.console, state_.files, state_.variables, file_name_)) exit_program();
            if (play_music_file() == sound::PlayOutcome::BadCommand) exit_program();
            return Step::PathPrompt;

        case Step::ErrorClose:
            // phase_ is ErrorClose here, so if closing fails, route_error() gives Step::Exit and
            // the close is not tried a second time.
            state_.files.close_channel(music::music_channel);
            exit_program();

        case Step::Exit:
            exit_program();
    }
    exit_program();
}

Program::Step Program::route_error(const services::Failure&) {
    // The failure's number never changes where the program goes.
    switch (phase_) {
        case ErrorPhase::FileOpen:
            print_line("Файл не найден."_cp866);
            return Step::FilePrompt;
        case ErrorPhase::PathPrompt:
        case ErrorPhase::InitialListing:
            return Step::PathPrompt;
        case ErrorPhase::ErrorClose:
            return Step::Exit;
        case ErrorPhase::Other:
            break;
    }
    print_line("Ошибка в программе."_cp866);
    phase_ = ErrorPhase::ErrorClose;
    return Step::ErrorClose;
}

// Leaves by exception, so it works from any depth below run(), even inside the handler in
// answer().
void Program::exit_program() {
    state_.ports.speaker_off();
    state_.files.close_all_channels();
    throw services::ProgramEnd{0};
}

std::string Program::answer(std::string_view prompt) {
    std::string text;
    try {
        text = services::read_line(state_.console, prompt);
    } catch (const services::Failure& failure) {
        // Redirected input that has run out would fail the same prompt again
        // and again: end the program instead.
        if (failure.number() == services::FailureNumber::InputPastEndOfFile &&
            state_.console.state().stdin_redirected) {
            exit_program();
        }
        throw;
    }
    // An answer of spaces alone becomes empty and so counts as a bare Enter.
    return services::trim_spaces(text);
}

void Program::fill_note_table() { sound::fill_note_table(state_.notes); }

sound::PlayOutcome Program::play_music_file() { return sound::play_music_file(state_); }

}  // namespace flow

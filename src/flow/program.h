#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "flow/error_phase.h"
#include "machine/machine.h"
#include "services/console.h"
#include "services/failure.h"
#include "sound/player.h"
#include "sound/program_state.h"

namespace flow {

// The whole dialogue: start-up, the directory and file prompts, loading and
// playing, and the one place where run-time failures are routed. It owns the
// program's state for the run.
class Program {
public:
    explicit Program(machine::Machine machine);
    virtual ~Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs to the end; the exit status.
    int run();

    ErrorPhase phase() const { return phase_; }

protected:
    // The first step of the start-up. Nothing a machine does can make it
    // fail, so a test that needs a failure there has this to override.
    virtual void fill_note_table();

private:
    enum class Step { StartUp, InitialListing, PathPrompt, FilePrompt, ErrorClose, Exit };

    Step run_step(Step step);
    Step route_error(const services::Failure& failure);
    [[noreturn]] void exit_program();
    // A prompt's answer without its spaces at both ends.
    std::string answer(std::string_view prompt);
    void print_line(std::string_view text) { state_.console.print_line(text); }
    sound::PlayOutcome play_music_file();

    sound::ProgramState state_;
    machine::Machine machine_;
    ErrorPhase phase_ = ErrorPhase::Other;
    std::string line_text_;
    std::string file_name_;
};

}  // namespace flow

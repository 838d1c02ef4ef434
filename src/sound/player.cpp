#include "sound/player.h"

#include <string>
#include <string_view>

#include "music/format_messages.h"
#include "music/music_file.h"
#include "music/music_line.h"
#include "music/variable_line.h"
#include "services/dos_text.h"
#include "services/number_reading.h"
#include "services/rounding.h"
#include "services/text_operations.h"
#include "sound/status_display.h"

namespace sound {

using services::operator""_cp866;

namespace {

bool is_pause(std::int16_t divisor) { return divisor == 0 || divisor == 1; }

void prepare(ProgramState& player) {
    player.console.print_line({});
    player.console.print_text("Настраивается PC-динамик для подачи звука... "_cp866);
    player.ports.speaker_prepare();
    player.console.print_line("Готово."_cp866);
    player.console.print_line("Начинается воспроизведение звука."_cp866);
}

// The first variable of that name, case and all; none when no variable
// bears it.
const music::Variable* find_variable(const music::VariableTable& variables, std::string_view name) {
    for (const music::Variable& variable : variables.entries) {
        if (variable.name == name) return &variable;
    }
    return nullptr;
}

// Sets the speaker for a token: a number or a variable's value is a divisor
// to sound, 0 and 1 are pauses. False for a token that is neither, with its
// message printed. An empty token has no first character: that failure is
// raised.
bool set_token(ProgramState& player, std::string_view token) {
    music::TokenKind kind = music::token_kind(token);
    if (kind == music::TokenKind::Number) {
        player.current_divisor = services::round_to_int16(services::read_number(token));
        if (is_pause(player.current_divisor)) {
            player.ports.speaker_off();
        } else {
            player.ports.speaker_tone(player.current_divisor);
        }
        return true;
    }
    if (kind == music::TokenKind::Name) {
        const music::Variable* variable = find_variable(player.variables, token);
        if (variable == nullptr) {
            player.console.print_line(music::bad_command_message);
            return false;
        }
        if (is_pause(variable->value)) {
            player.current_divisor = 0;
            player.ports.speaker_off();
        } else {
            player.current_divisor = variable->value;
            player.ports.speaker_tone(player.current_divisor);
        }
        return true;
    }
    player.files.close_channel(music::music_channel);
    player.console.print_line(music::bad_command_message);
    return false;
}

// Keeps the token sounding until the tick byte moves on, redrawing the
// status meanwhile. True when a key (consumed) stopped playback.
bool hold_token(ProgramState& player) {
    const std::uint8_t tick_mark = player.ports.read_tick_byte();
    while (player.ports.read_tick_byte() == tick_mark) {
        if (!player.console.poll_key().empty()) return true;
        draw_status(player.console, player.ports, player.notes, player.current_divisor);
    }
    return false;
}

void stop(ProgramState& player) {
    player.files.close_channel(music::music_channel);
    player.ports.speaker_off();
    player.console.print_line({});
    player.console.print_line(services::join_texts("Подача звука окончена."_cp866, services::spaces(10)));
    player.console.print_line({});
}

}  // namespace

PlayOutcome play_music_file(ProgramState& player) {
    prepare(player);
    // The speaker is never silenced between tokens or lines: equal divisors
    // in a row sound as one longer tone.
    while (player.files.at_end_of_file(music::music_channel) == 0) {
        std::string line = player.files.read_file_line(music::music_channel);
        if (!music::split_music_line(line, player.tokens)) {
            player.console.print_line(music::bad_command_message);
            return PlayOutcome::BadCommand;
        }
        for (const std::string& token : player.tokens.tokens) {
            if (!set_token(player, token)) return PlayOutcome::BadCommand;
            if (hold_token(player)) {
                stop(player);
                return PlayOutcome::Stopped;
            }
        }
    }
    stop(player);
    return PlayOutcome::Stopped;
}

}  // namespace sound

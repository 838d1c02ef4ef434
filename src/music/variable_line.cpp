#include "music/variable_line.h"

#include "services/number_reading.h"
#include "services/rounding.h"
#include "services/text_operations.h"

namespace music {

bool is_latin_letter(int code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

std::string prepared_line(std::string_view line) { return services::to_lower(services::trim_spaces(line)); }

bool is_variable_line(std::string_view prepared) {
    // The "=" comes first, so an empty line never has its first byte asked.
    if (services::find_text(prepared, "=") == 0) return false;
    return is_latin_letter(services::first_code(prepared));
}

Variable read_variable(std::string_view line) {
    // The counts are 16-bit like every text position; a line that lost its
    // "=" since validation makes left_part fail rather than read garbage.
    const auto equals_at = static_cast<std::int16_t>(services::find_text(line, "="));
    const auto length = static_cast<std::int16_t>(services::text_length(line));
    Variable variable;
    variable.value = services::round_to_int16(
        services::read_number(services::right_part(line, static_cast<std::int16_t>(length - equals_at))));
    const std::string name_part = services::left_part(line, static_cast<std::int16_t>(equals_at - 1));
    variable.name = services::trim_spaces(name_part);
    return variable;
}

}  // namespace music

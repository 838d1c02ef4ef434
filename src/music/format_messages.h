#pragma once

#include <string_view>

#include "services/dos_text.h"

namespace music {

using services::operator""_cp866;

// What a malformed music file is told with; each ends the program.
inline constexpr std::string_view bad_header_message = "Ошибка в формате файла."_cp866;
inline constexpr std::string_view too_many_variables_message = "Слишком много переменных объявлено в файле."_cp866;
// A variable line, a music line or a token that cannot be what it stands for.
inline constexpr std::string_view bad_command_message = "Ошибка в команде."_cp866;

}  // namespace music

#pragma once

#include <string>

// The dialogue's two questions as the screen shows them, before the answer.
namespace testing_support {

inline const std::string path_prompt = "Путь для просмотра (<Enter> - продолжить дальше)>";
inline const std::string file_prompt = "Имя музыкального файла (<Enter> - выход)>";

}  // namespace testing_support

#pragma once

namespace host {

// Picks the locale's character encoding for the terminal; a plain C or
// POSIX locale is taken as UTF-8, which is what terminals speak today.
void choose_terminal_encoding();

}  // namespace host

#include "machine/host/terminal_encoding.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace host {

void choose_terminal_encoding() {
    // Only the character type: numbers and messages stay the program's own.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace host

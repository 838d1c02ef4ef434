#include "services/text_file_input.h"

#include "services/failure.h"

namespace services {

// No channel can be opened yet: every name is a missing file, and with no
// channel open, reading and testing find none. The file services fill these in.
void TextFileInput::open_for_input(std::string_view, int) { raise_failure(FailureNumber::FileNotFound); }

std::string TextFileInput::read_file_line(int) { raise_failure(FailureNumber::BadFileNameOrNumber); }

std::int16_t TextFileInput::at_end_of_file(int) { raise_failure(FailureNumber::BadFileNameOrNumber); }

void TextFileInput::close_channel(int) {}

void TextFileInput::close_all_channels() {}

}  // namespace services

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos_services.h"

namespace services {

// Text files read through numbered channels; the program uses channel 1.
class TextFileInput {
public:
    explicit TextFileInput(machine::DosServices& dos) : dos_(dos) {}

    void open_for_input(std::string_view name, int number);
    std::string read_file_line(int number);
    std::int16_t at_end_of_file(int number);
    void close_channel(int number);
    void close_all_channels();

private:
    machine::DosServices& dos_;
};

}  // namespace services

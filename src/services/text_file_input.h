#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/dos_services.h"
#include "services/input_channel.h"

namespace services {

// A line this long or longer cannot be read.
inline constexpr std::size_t line_length_limit = 32767;

// Text files read line by line through numbered channels, 1 to 255; the
// program reads its music file on channel 1. Every problem is raised as a
// failure; nothing is printed here.
//
// Device names with a colon open no file: SCRN:, CONS:, LPT1: to LPT3:
// cannot be read (54), PIPE: is gone (80). KYBD: reads the keyboard, as CON
// does, whatever follows its colon. COM1: and COM2: name serial ports this
// PC does not have, so opening them fails as a device that is not there
// does (68).
class TextFileInput {
public:
    explicit TextFileInput(machine::DosServices& dos) : dos_(dos) {}

    void open_for_input(std::string_view name, int number);
    // The next line, without its line end. A number that is not open
    // raises 52, as for the end test.
    std::string read_file_line(int number);
    // -1 when the channel has nothing more to deliver, else 0; consumes
    // nothing.
    std::int16_t at_end_of_file(int number);
    // A number that is not open, whatever its value, is ignored. A failed
    // close still removes the channel.
    void close_channel(int number);
    // Closes every channel even when one fails, then raises the first
    // failure.
    void close_all_channels();

    // The open channel of that number, or none.
    const InputChannel* channel(int number) const;

    // Lines read on the channel of that number since it was last opened,
    // kept after it closes: where a reader stopped in its file, for tools
    // that say where a file went wrong.
    std::uint32_t lines_read(int number) const;

private:
    static constexpr int highest_channel = 255;

    // The open channel a number names; a bad file number when none is open.
    InputChannel& channel_numbered(int number);
    void create_channel(std::string qualified_name, int number, std::uint16_t handle);
    void close(std::unique_ptr<InputChannel> channel);

    machine::DosServices& dos_;
    std::array<std::unique_ptr<InputChannel>, highest_channel + 1> channels_;
    std::array<std::uint32_t, highest_channel + 1> lines_read_{};
};

}  // namespace services

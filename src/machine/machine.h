#pragma once

#include "machine/dos_services.h"
#include "machine/io_ports.h"
#include "machine/keyboard.h"
#include "machine/standard_streams.h"
#include "machine/text_screen.h"

namespace machine {

// The PC the program runs on, as a bundle of its parts. Whoever builds the
// machine owns them; the program only borrows them for its run.
struct Machine {
    TextScreen& screen;
    Keyboard& keyboard;
    StandardStreams& streams;
    IoPorts& ports;
    DosServices& dos;
};

}  // namespace machine

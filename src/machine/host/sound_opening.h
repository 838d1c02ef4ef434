#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "machine/host/signal_watch.h"
#include "machine/host/sound_output.h"

namespace host {

// Opens a sound output in a thread of its own that takes none of the
// program's signals (nor does any thread a sound library starts there),
// waiting for it at most bound while signals are still acted on. An output
// that takes longer is given up, as if none had opened: the thread is left
// behind (left_behind.h) and closes the output itself should it ever open.
// A signal that ends the run meanwhile ends it as anywhere else.
std::unique_ptr<SoundOutput> open_within(std::function<std::unique_ptr<SoundOutput>()> open,
                                         std::chrono::milliseconds bound, SignalWatch& signals);

// What a device may take to open: a fraction of this, a sound server
// starting up included; one that blocks longer (a FIFO nobody reads, a hung
// server) is given up.
inline constexpr std::chrono::milliseconds device_open_bound{2000};

// The ALSA device the user chose for pctune, which takes no arguments:
// PCTUNE_DEVICE, or "default" when that is unset or empty.
std::string chosen_sound_device();

}  // namespace host

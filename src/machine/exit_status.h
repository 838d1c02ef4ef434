#pragma once

namespace machine {

// A Linux program ended by a signal reports 128 + its number, as a shell
// shows it.
inline constexpr int signal_exit_status_base = 128;

constexpr int signal_exit_status(int signal_number) { return signal_exit_status_base + signal_number; }

}  // namespace machine

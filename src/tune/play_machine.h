#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "machine/cell_screen.h"
#include "machine/clocked_ports.h"
#include "machine/drive/drive_c.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/no_keyboard.h"
#include "machine/speaker_listener.h"
#include "machine/standard_streams.h"
#include "tune/tick_clock.h"

namespace tune {

// Standard output as a file: the program's messages, of which the last
// few hundred bytes are kept to say how a run ended.
class MessageStreams : public machine::StandardStreams {
public:
    bool input_is_console() const override { return true; }
    bool output_is_console() const override { return false; }
    bool input_ready() override { return true; }  // never waited on: the input is the console
    std::optional<std::uint8_t> read_input_byte() override { return std::nullopt; }
    void write_output(std::string_view bytes) override;

    // The last line with something on it, in code page 866.
    std::string last_message() const;

private:
    static constexpr std::size_t kept = 512;
    std::string tail_;
};

// Drive C: is a private directory where the music file is the one entry,
// TUNE.TXT, a link to it: any host name can be played, and the drive
// reads it as it reads any file.
class TuneDirectory {
public:
    static constexpr std::string_view dos_name = "TUNE.TXT";

    // Throws std::runtime_error when the directory cannot be made.
    explicit TuneDirectory(const std::filesystem::path& music_file);
    // TUNE.TXT holds these bytes: a music file made in memory.
    static TuneDirectory holding(std::string_view music_bytes);
    TuneDirectory(TuneDirectory&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    ~TuneDirectory();
    TuneDirectory(const TuneDirectory&) = delete;
    TuneDirectory& operator=(const TuneDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    TuneDirectory() = default;

    std::filesystem::path path_;
};

// The PC a tune plays on: a screen nobody sees, no keyboard, the speaker
// on virtual time heard by the listener, the music file on drive C:.
class PlayMachine {
public:
    PlayMachine(const std::filesystem::path& music_file, machine::SpeakerListener* listener);

    machine::Machine machine() { return {screen_, keyboard_, streams_, ports_, drive_}; }
    machine::ClockedPorts& ports() { return ports_; }
    const MessageStreams& streams() const { return streams_; }

private:
    TuneDirectory directory_;
    machine::CellScreen screen_{80, 25};
    machine::NoKeyboard keyboard_;  // no key ever comes: a tune plays to its end
    MessageStreams streams_;
    TickClock clock_;
    machine::ClockedPorts ports_;
    machine::DriveC drive_;
};

}  // namespace tune

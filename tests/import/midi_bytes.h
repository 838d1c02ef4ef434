/*
 * Builds Standard MIDI Files in memory, so that tests can state their input as events instead of
 * bytes. The event functions return a MidiEvent with its delta time and raw bytes, and midi_file()
 * joins lists of these into tracks, adding the header, the chunk lengths and the end-of-track
 * events. Event bytes are copied unchecked, so a test can also put a malformed event into a
 * well-formed file.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace import_test {

// One event of a track: its delta time in pulses and its bytes.
struct MidiEvent {
    // Counted from the event before it in the same track, not from the start of the tune.
    std::uint32_t delta = 0;
    std::vector<std::uint8_t> bytes;
};

// Channels are given as 1 to 16 and stored as 0 to 15 in the status byte's low half: note_on(0, 1,
// 72) gives 90 48 64 in hex.
inline MidiEvent note_on(std::uint32_t delta, int channel, int key, int velocity = 100) {
    return {delta,
            {static_cast<std::uint8_t>(0x90 | (channel - 1)), static_cast<std::uint8_t>(key),
             static_cast<std::uint8_t>(velocity)}};
}
inline MidiEvent note_off(std::uint32_t delta, int channel, int key) {
    return {delta, {static_cast<std::uint8_t>(0x80 | (channel - 1)), static_cast<std::uint8_t>(key), 64}};
}
// The time is stored in three bytes, high byte first: 500000, or 120 quarter notes a minute,
// becomes 07 A1 20. Bits above the 24th are dropped.
inline MidiEvent tempo(std::uint32_t delta, std::uint32_t microseconds_per_quarter) {
    return {delta,
            {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microseconds_per_quarter >> 16),
             static_cast<std::uint8_t>(microseconds_per_quarter >> 8),
             static_cast<std::uint8_t>(microseconds_per_quarter)}};
}
// The denominator is given as a power of two, so (3, 2) means 3/4.
inline MidiEvent time_signature(std::uint32_t delta, int numerator, int denominator_power) {
    return {
        delta,
        {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(denominator_power), 24, 8}};
}

inline void append_big_endian(std::string& out, std::uint32_t value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Seven bits a byte, high group first, with the top bit set on all but the last byte. The loop
// takes the low group first, hence the reversal: 192 becomes 81 40 in hex, and 96 stays the single
// byte 60.
inline void append_variable_length(std::string& out, std::uint32_t value) {
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) reversed += static_cast<char>(0x80 | (value & 0x7F));
    out.append(reversed.rbegin(), reversed.rend());
}

// A Standard MIDI File of the tracks, each closed by its end-of-track
// event; 96 pulses a quarter note unless told otherwise.
inline std::string midi_file(const std::vector<std::vector<MidiEvent>>& tracks, int pulses_per_quarter = 96) {
    std::string file = "MThd";
    append_big_endian(file, 6, 4);
    append_big_endian(file, tracks.size() == 1 ? 0 : 1, 2);
    append_big_endian(file, static_cast<std::uint32_t>(tracks.size()), 2);
    append_big_endian(file, static_cast<std::uint32_t>(pulses_per_quarter), 2);
    for (const auto& track : tracks) {
        std::string data;
        for (const MidiEvent& event : track) {
            append_variable_length(data, event.delta);
            data.append(event.bytes.begin(), event.bytes.end());
        }
        // The length is spelled out because the text begins with a zero byte, at which a plain C
        // string would end.
        data += std::string("\x00\xFF\x2F\x00", 4);
        file += "MTrk";
        append_big_endian(file, static_cast<std::uint32_t>(data.size()), 4);
        file += data;
    }
    return file;
}

}  // namespace import_test

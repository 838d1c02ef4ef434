#include "services/text_file_input.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "machine/dos_names.h"
#include "machine/leading_nuls.h"
#include "services/channel_failures.h"
#include "services/failure.h"
#include "services/path_qualification.h"

namespace services {

namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t nul = 0x00;
constexpr std::uint8_t read_only = 0;  // access mode: read, compatibility sharing

enum class DeviceName { Kybd, Scrn, Cons, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// "KYBD:" and the like, in any case and with anything after the colon.
std::optional<DeviceName> device_name(std::string_view name) {
    static constexpr std::pair<std::string_view, DeviceName> devices[] = {
        {"KYBD", DeviceName::Kybd}, {"SCRN", DeviceName::Scrn}, {"CONS", DeviceName::Cons},
        {"COM1", DeviceName::Com1}, {"COM2", DeviceName::Com2}, {"LPT1", DeviceName::Lpt1},
        {"LPT2", DeviceName::Lpt2}, {"LPT3", DeviceName::Lpt3}, {"PIPE", DeviceName::Pipe},
    };
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    std::string upper(name.substr(0, 4));
    for (char& c : upper) c = machine::ascii_upper(c);
    for (const auto& [device, which] : devices) {
        if (upper == device) return which;
    }
    return std::nullopt;
}

[[noreturn]] void bad_number() { raise_failure(FailureNumber::BadFileNameOrNumber); }

// The bytes that a line's reading must look at one by one; every other byte
// is text, and a run of them is taken from the buffer at once.
constexpr std::array<bool, 256> stops_a_run = [] {
    std::array<bool, 256> stops{};
    stops[cr] = stops[lf] = stops[nul] = stops[ctrl_z] = true;
    return stops;
}();

// Appends a byte that was taken to the line; the byte that would make the
// line too long is lost with it.
void append_byte(std::string& text, std::uint8_t byte) {
    if (text.size() + 1 >= line_length_limit) raise_failure(FailureNumber::IllegalFunctionCall);
    text.push_back(static_cast<char>(byte));
}

// Takes the run of plain text bytes that follows in the buffer, as taking
// them one at a time would.
void append_run(std::string& text, InputChannel& channel) {
    const std::uint8_t* start = channel.buffer.data() + channel.position;
    const std::uint8_t* end = std::find_if(start, start + (channel.filled - channel.position),
                                           [](std::uint8_t byte) { return stops_a_run[byte]; });
    auto length = static_cast<std::size_t>(end - start);
    std::size_t room = line_length_limit - 1 - text.size();
    if (length > room) {
        channel.position = static_cast<std::uint16_t>(channel.position + room + 1);
        raise_failure(FailureNumber::IllegalFunctionCall);
    }
    text.append(reinterpret_cast<const char*>(start), length);
    channel.position = static_cast<std::uint16_t>(channel.position + length);
}

// Drops the run of NULs that follows in the buffer, as taking them one at
// a time would: a file may hold gigabytes of them.
void skip_nul_run(InputChannel& channel) {
    std::span<const std::uint8_t> rest(channel.buffer.data() + channel.position, channel.filled - channel.position);
    channel.position = static_cast<std::uint16_t>(channel.position + machine::leading_nuls(rest));
}

}  // namespace

void TextFileInput::open_for_input(std::string_view name, int number) {
    // Negative numbers are as far out of range as those above 255.
    if (number < 0 || number > highest_channel) bad_number();
    if (name.empty()) bad_number();

    std::string qualified_name;
    std::string dos_name;
    bool serial_port = false;
    if (auto device = device_name(name)) {
        switch (*device) {
            case DeviceName::Scrn:
            case DeviceName::Cons:
            case DeviceName::Lpt1:
            case DeviceName::Lpt2:
            case DeviceName::Lpt3:
                raise_failure(FailureNumber::BadFileMode);
            case DeviceName::Pipe:
                raise_failure(FailureNumber::FeatureRemoved);
            case DeviceName::Kybd:
                dos_name = "CON";
                break;
            case DeviceName::Com1:
            case DeviceName::Com2:
                serial_port = true;
                break;
        }
        qualified_name = std::string(name.substr(0, 5));
    } else {
        qualified_name = qualify_path(dos_, name).path;
        if (qualified_name.find_first_of("*?") != std::string::npos) raise_failure(FailureNumber::BadFileName);
        dos_name = qualified_name;
    }

    if (number == 0) bad_number();
    if (channels_[number]) raise_failure(FailureNumber::FileAlreadyOpen);
    if (serial_port) raise_failure(FailureNumber::DeviceUnavailable);

    auto opened = dos_.open_file(dos_name, read_only);
    if (!opened.ok()) raise_failure(open_failure(opened.error(), dos_));
    create_channel(std::move(qualified_name), number, opened.value());
}

void TextFileInput::create_channel(std::string qualified_name, int number, std::uint16_t handle) {
    std::unique_ptr<InputChannel> channel;
    try {
        channel = std::make_unique<InputChannel>();
        channel->qualified_name = std::move(qualified_name);
    } catch (const std::bad_alloc&) {
        // The handle would be lost with the channel.
        dos_.close_file(handle);
        raise_failure(FailureNumber::OutOfMemory);
    }
    channel->channel_number = static_cast<std::uint8_t>(number);
    channel->dos_handle = handle;

    // A device is read in raw mode, a byte at a time. When DOS cannot say
    // what the handle is, or the device will not switch, the channel goes
    // and takes its handle along.
    auto information = dos_.device_information(handle);
    if (!information.ok()) {
        dos_.close_file(handle);
        raise_failure(transfer_failure(information.error(), /*is_device=*/true, dos_));
    }
    if ((information.value() & machine::device_info::character_device) != 0) {
        channel->is_device = true;
        channel->buffer.resize(1);
        auto raw = static_cast<std::uint16_t>((information.value() | machine::device_info::raw_mode) & 0x00FF);
        auto switched = dos_.set_device_information(handle, raw);
        if (!switched.ok()) {
            dos_.close_file(handle);
            raise_failure(transfer_failure(switched.error(), /*is_device=*/true, dos_));
        }
    }
    channels_[number] = std::move(channel);
    lines_read_[static_cast<std::size_t>(number)] = 0;
}

const InputChannel* TextFileInput::channel(int number) const {
    if (number < 1 || number > highest_channel) return nullptr;
    return channels_[number].get();
}

std::uint32_t TextFileInput::lines_read(int number) const {
    if (number < 1 || number > highest_channel) return 0;
    return lines_read_[static_cast<std::size_t>(number)];
}

InputChannel& TextFileInput::channel_numbered(int number) {
    if (number < 1 || number > highest_channel || !channels_[number]) bad_number();
    return *channels_[number];
}

std::string TextFileInput::read_file_line(int number) {
    InputChannel& channel = channel_numbered(number);
    auto byte = next_byte(channel, dos_);
    if (!byte) raise_failure(FailureNumber::InputPastEndOfFile);
    // Counted once the line has begun: a line that fails to be read is the
    // one the count names.
    ++lines_read_[static_cast<std::size_t>(number)];

    std::string text;
    try {
        bool after_lf = false;  // the byte taken just before, in this line, was LF
        for (;;) {
            if (*byte == cr && !after_lf) {
                // LF goes with the CR; any other byte starts the next line.
                auto following = next_byte(channel, dos_);
                if (following && *following != lf) put_back_byte(channel);
                return text;
            }
            after_lf = *byte == lf;
            if (*byte != nul) {
                append_byte(text, *byte);
                if (*byte != cr && *byte != lf) append_run(text, channel);
            } else {
                skip_nul_run(channel);
            }
            byte = next_byte(channel, dos_);
            if (!byte) return text;
        }
    } catch (const std::bad_alloc&) {
        raise_failure(FailureNumber::OutOfStringSpace);
    }
}

std::int16_t TextFileInput::at_end_of_file(int number) {
    InputChannel& channel = channel_numbered(number);
    if (!channel.data_may_remain) return -1;
    if (!next_byte(channel, dos_)) return -1;
    put_back_byte(channel);
    return 0;
}

void TextFileInput::close(std::unique_ptr<InputChannel> channel) {
    // The channel is gone whether or not DOS closes the handle.
    auto closed = dos_.close_file(channel->dos_handle);
    if (!closed.ok()) raise_failure(transfer_failure(closed.error(), channel->is_device, dos_));
}

void TextFileInput::close_channel(int number) {
    if (number < 1 || number > highest_channel || !channels_[number]) return;
    close(std::move(channels_[number]));
}

void TextFileInput::close_all_channels() {
    std::exception_ptr first_failure;
    for (auto& channel : channels_) {
        if (!channel) continue;
        try {
            close(std::move(channel));
        } catch (const Failure&) {
            if (!first_failure) first_failure = std::current_exception();
        }
    }
    if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace services

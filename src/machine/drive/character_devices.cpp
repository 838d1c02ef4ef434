#include "machine/drive/character_devices.h"

namespace machine {

std::optional<Device> device_named(const PaddedName& name) {
    if (name.name_field() == "NUL     ") return Device::nul;
    if (name.name_field() == "CON     ") return Device::con;
    return std::nullopt;
}

std::uint16_t device_information(Device device) {
    // As DOS 5 reports them: NUL 8084h, CON 80D3h.
    return device == Device::nul ? 0x8084 : 0x80D3;
}

std::size_t ConsoleInput::read(std::span<std::uint8_t> buffer) {
    if (!keyboard_.attached()) return 0;
    for (std::uint8_t& byte : buffer) {
        if (pending_scan_code_) {
            byte = *pending_scan_code_;
            pending_scan_code_.reset();
            continue;
        }
        KeyEvent key = keyboard_.take_key();
        byte = key.char_code;
        if (key.char_code == 0) pending_scan_code_ = key.scan_code;
    }
    return buffer.size();
}

}  // namespace machine

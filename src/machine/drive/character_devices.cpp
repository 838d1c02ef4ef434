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

}  // namespace machine

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/drive/character_devices.h"
#include "machine/drive/file_reading.h"
#include "machine/unique_fd.h"

namespace machine {

// One open handle: a host file opened for reading, or a device.
struct OpenHandle {
    UniqueFd file;  // none for a device
    std::optional<Device> device;
    std::uint16_t information = 0;  // as function 44h/0 reports it
    FileReading reading;            // a host file's
};

// The open handles, numbered from 5 as DOS numbers them: 0 to 4 are the
// standard handles, which the program reaches through its standard streams.
// A closed number is given out again.
class HandleTable {
public:
    static constexpr std::uint16_t first_handle = 5;

    // The new handle's number; nothing when every number is taken.
    std::optional<std::uint16_t> add(OpenHandle handle);
    OpenHandle* find(std::uint16_t handle);
    bool remove(std::uint16_t handle);

private:
    std::vector<std::optional<OpenHandle>> slots_;  // slot k is handle first_handle + k
};

}  // namespace machine

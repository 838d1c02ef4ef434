#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace machine {

// A critical error as interrupt 24h would have reported it.
struct CriticalError {
    std::uint8_t code = 0;             // 0 write-protected, 1 unknown unit, 2 not ready, ...
    bool on_character_device = false;  // bit 7 of the device header's attribute

    friend bool operator==(const CriticalError&, const CriticalError&) = default;
};

// Why an interrupt 21h function failed: its error code (carry set, AX), and
// the critical error behind it if the access had one.
struct DosError {
    std::uint16_t code = 0;
    std::optional<CriticalError> critical;

    friend bool operator==(const DosError&, const DosError&) = default;
};

namespace dos_error {
inline constexpr std::uint16_t invalid_function = 0x01;
inline constexpr std::uint16_t file_not_found = 0x02;
inline constexpr std::uint16_t path_not_found = 0x03;
inline constexpr std::uint16_t too_many_open_files = 0x04;
inline constexpr std::uint16_t access_denied = 0x05;
inline constexpr std::uint16_t invalid_handle = 0x06;
inline constexpr std::uint16_t invalid_drive = 0x0F;
inline constexpr std::uint16_t no_more_files = 0x12;
inline constexpr std::uint16_t sharing_violation = 0x20;
inline constexpr std::uint16_t lock_violation = 0x21;
inline constexpr std::uint16_t fail_on_int24 = 0x53;
}  // namespace dos_error

// The result of one interrupt 21h function: a value, or the error.
template <class T>
class DosResult {
public:
    DosResult(T value) : state_(std::move(value)) {}
    DosResult(DosError error) : state_(error) {}

    bool ok() const { return state_.index() == 0; }
    const T& value() const { return std::get<0>(state_); }
    const DosError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, DosError> state_;
};

struct DosOk {};
using DosStatus = DosResult<DosOk>;

}  // namespace machine

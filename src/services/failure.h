#pragma once

#include <exception>
#include <string_view>

namespace services {

// Every run-time failure the program can raise, by its number.
enum class FailureNumber : int {
    SyntaxError = 2,
    OutOfData = 4,
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    DivisionByZero = 11,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    DeviceTimeout = 24,
    DeviceFault = 25,
    OutOfPaper = 27,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DeviceIoError = 57,
    InputPastEndOfFile = 62,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
    FeatureRemoved = 80,
};

// The fixed English message of a failure number.
std::string_view failure_message(FailureNumber number);

// A run-time failure: raised by the services, caught only by the dialogue's
// error routing.
class Failure : public std::exception {
public:
    explicit Failure(FailureNumber number) : number_(number) {}

    FailureNumber number() const { return number_; }
    std::string_view message() const { return failure_message(number_); }
    const char* what() const noexcept override;

private:
    FailureNumber number_;
};

[[noreturn]] inline void raise_failure(FailureNumber number) { throw Failure(number); }

}  // namespace services

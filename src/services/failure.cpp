/*
 * Gives each failure number its message text from a single table. Failure::message and
 * Failure::what both go through the same lookup, so they cannot disagree.
 */
#include "services/failure.h"

namespace services {

namespace {

// The messages are string literals, so a view of one stays valid for the whole run, even after the
// Failure that gave it is gone.
struct CatalogueEntry {
    FailureNumber number;
    const char* message;
};

// The one catalogue of failure messages.
constexpr CatalogueEntry catalogue[] = {
    {FailureNumber::SyntaxError, "Syntax error"},
    {FailureNumber::OutOfData, "Out of DATA"},
    {FailureNumber::IllegalFunctionCall, "Illegal function call"},
    {FailureNumber::Overflow, "Overflow"},
    {FailureNumber::OutOfMemory, "Out of memory"},
    {FailureNumber::DivisionByZero, "Division by zero"},
    {FailureNumber::TypeMismatch, "Type mismatch"},
    {FailureNumber::OutOfStringSpace, "Out of string space"},
    {FailureNumber::DeviceTimeout, "Device timeout"},
    {FailureNumber::DeviceFault, "Device fault"},
    {FailureNumber::OutOfPaper, "Out of paper"},
    {FailureNumber::BadFileNameOrNumber, "Bad file name or number"},
    {FailureNumber::FileNotFound, "File not found"},
    {FailureNumber::BadFileMode, "Bad file mode"},
    {FailureNumber::FileAlreadyOpen, "File already open"},
    {FailureNumber::DeviceIoError, "Device I/O error"},
    {FailureNumber::InputPastEndOfFile, "Input past end of file"},
    {FailureNumber::BadFileName, "Bad file name"},
    {FailureNumber::TooManyFiles, "Too many files"},
    {FailureNumber::DeviceUnavailable, "Device unavailable"},
    {FailureNumber::PermissionDenied, "Permission denied"},
    {FailureNumber::DiskNotReady, "Disk not ready"},
    {FailureNumber::DiskMediaError, "Disk-media error"},
    {FailureNumber::PathFileAccessError, "Path/File access error"},
    {FailureNumber::PathNotFound, "Path not found"},
    {FailureNumber::FeatureRemoved, "Feature removed"},
};

}  // namespace

// Searches the table from the top. A number without a row gets the fallback text instead of an
// error, so a new FailureNumber needs a row of its own here; the compiler does not notice when it
// is missing.
std::string_view failure_message(FailureNumber number) {
    for (const auto& entry : catalogue) {
        if (entry.number == number) return entry.message;
    }
    return "Unprintable error";
}

// data() ends in a zero here because the view covers a whole literal. A message cut out of a
// longer text would break this.
const char* Failure::what() const noexcept { return failure_message(number_).data(); }

}  // namespace services

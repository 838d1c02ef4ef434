/*
 * Checks how a host errno becomes a DOS error and then an extended error code. Each table row goes
 * through dos_error_from_errno, and the DosError that comes back, not the expected one, is fed to
 * extended_error_code, so a row pins both steps in turn.
 */
#include "machine/drive/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using machine::CriticalError;
using machine::DosError;
namespace code = machine::dos_error;

struct ErrnoCase {
    int error;
    // Passed in as the answer for ENOENT: the first two rows get 0x02 or 0x03 from the same errno.
    // ENOTDIR ignores it and stays path_not_found.
    std::uint16_t not_found;
    DosError dos;
    // For EIO this comes from the critical error and not from the DOS code: 0x0B plus 0x13 is
    // 0x1E.
    std::uint16_t extended;
};

class HostError : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(HostError, MapsToItsDosError) {
    const ErrnoCase& c = GetParam();
    DosError dos = machine::dos_error_from_errno(c.error, c.not_found);
    EXPECT_EQ(dos, c.dos) << std::strerror(c.error);
    EXPECT_EQ(machine::extended_error_code(dos), c.extended) << std::strerror(c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Errnos, HostError,
    ::testing::Values(ErrnoCase{ENOENT, code::file_not_found, {code::file_not_found, {}}, 0x02},
                      ErrnoCase{ENOENT, code::path_not_found, {code::path_not_found, {}}, 0x03},
                      ErrnoCase{ENOTDIR, code::file_not_found, {code::path_not_found, {}}, 0x03},
                      ErrnoCase{ELOOP, code::file_not_found, {code::path_not_found, {}}, 0x03},
                      ErrnoCase{EMFILE, code::file_not_found, {code::too_many_open_files, {}}, 0x04},
                      ErrnoCase{ENFILE, code::file_not_found, {code::too_many_open_files, {}}, 0x04},
                      ErrnoCase{EACCES, code::file_not_found, {code::access_denied, {}}, 0x05},
                      ErrnoCase{EPERM, code::file_not_found, {code::access_denied, {}}, 0x05},
                      ErrnoCase{EISDIR, code::file_not_found, {code::access_denied, {}}, 0x05},
                      // A read fault, failed at once: never a sharing or lock violation.
                      ErrnoCase{EIO, code::file_not_found, {code::fail_on_int24, CriticalError{0x0B, false}}, 0x1E}));

}  // namespace

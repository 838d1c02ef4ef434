/*
 * Checks how a DOS file name becomes a full path with its ASCII letters in upper case, and which
 * failure number a bad one raises. Tables of names go through services::qualify_path against a
 * FakeDos, which supplies the current drive, the drives' directories and the errors of the drive
 * queries. Every table row gets a FakeDos of its own, so nothing set for one row reaches the next.
 * The later tests change the fake's fields before the call, to move the current drive or to make a
 * query fail.
 */
#include "services/path_qualification.h"

#include <gtest/gtest.h>

#include <string>

#include "failure_of.h"
#include "services/dos_text.h"
#include "support/fake_dos.h"

namespace {

using services::FailureNumber;
using services::operator""_cp866;
using testing_support::failure_of;
using testing_support::FakeDos;

// C:\ABCDEFGH\... of exactly 128 characters.
std::string longest_path() {
    // Two characters for the drive and 14 components of nine make 2 + 14 * 9 = 128. That length is
    // accepted, and one more separator is rejected below.
    std::string path = "C:";
    for (int i = 0; i < 14; ++i) path += "\\ABCDEFGH";
    return path;
}

struct Qualified {
    std::string text;
    std::string path;
    // Empty in the rows whose path ends in a separator.
    std::string last_component;
};

// With C: current and C:\MUSIC its current directory; D: at its root.
TEST(QualifyPath, ExamplesAndEdgeCases) {
    // Without a dot the ninth character starts the extension, so ABCDEFGHIJKL gives ABCDEFGH.IJK
    // and the L is dropped. Dot components are resolved with the current directory in front:
    // a\b\..\..\..\x climbs from C:\MUSIC\a\b to the root and gives C:\X. Separators stay as
    // typed. The row with NUL characters passes its length, 8, because a string made from the
    // literal alone would stop at the first NUL.
    const Qualified cases[] = {
        {"", "C:\\MUSIC\\", ""},
        {"C:", "C:\\MUSIC\\", ""},
        {"c:", "C:\\MUSIC\\", ""},
        {"\\", "C:\\", ""},
        {"..", "C:\\", ""},
        {".", "C:\\MUSIC\\", ""},
        {"songs\\a?.txt", "C:\\MUSIC\\SONGS\\A?.TXT", "A?.TXT"},
        {"ABCDEFGHIJKL", "C:\\MUSIC\\ABCDEFGH.IJK", "ABCDEFGH.IJK"},
        {"abcdefghi", "C:\\MUSIC\\ABCDEFGH.I", "ABCDEFGH.I"},
        {"ABCDEFGH.TXT", "C:\\MUSIC\\ABCDEFGH.TXT", "ABCDEFGH.TXT"},
        {"ABCDEFGH.", "C:\\MUSIC\\ABCDEFGH.", "ABCDEFGH."},
        {"song.text", "C:\\MUSIC\\SONG.TEX", "SONG.TEX"},
        {"A.", "C:\\MUSIC\\A.", "A."},
        {"*.*", "C:\\MUSIC\\*.*", "*.*"},
        {"*********", "C:\\MUSIC\\********.*", "********.*"},
        {"/songs/a", "C:/SONGS/A", "A"},
        {"c:/songs\\", "C:/SONGS\\", ""},
        {"sub\\", "C:\\MUSIC\\SUB\\", ""},
        {"C:\\A\\..\\B", "C:\\B", "B"},
        {"C:\\A\\.\\B", "C:\\A\\B", "B"},
        {"C:\\A\\.", "C:\\A\\", ""},
        {"a\\..", "C:\\MUSIC\\", ""},
        {"..\\x", "C:\\X", "X"},
        {"a\\b\\..\\..\\..\\x", "C:\\X", "X"},
        {".\\.\\x", "C:\\MUSIC\\X", "X"},
        {"D:x", "D:\\X", "X"},
        {"d:\\x\\y", "D:\\X\\Y", "Y"},
        {"name   ", "C:\\MUSIC\\NAME", "NAME"},
        {std::string("name \0\0 ", 8), "C:\\MUSIC\\NAME", "NAME"},
        {"my song.t t", "C:\\MUSIC\\MY SONG.T T", "MY SONG.T T"},
        {"abcdefgh ij", "C:\\MUSIC\\ABCDEFGH. IJ", "ABCDEFGH. IJ"},
        {"a.b\\c", "C:\\MUSIC\\A.B\\C", "C"},
        {"\\\\server\\share\\x", "\\\\SERVER\\SHARE\\X", "X"},
        {"//x", "//X", "X"},
        {"\\\\x\\..", "\\\\", ""},
        {std::string("песня.txt"_cp866), "C:\\MUSIC\\" + std::string("песня.TXT"_cp866),
         std::string("песня.TXT"_cp866)},
        {"a~1.~~~", "C:\\MUSIC\\A~1.~~~", "A~1.~~~"},
        {longest_path(), longest_path(), "ABCDEFGH"},
    };
    for (const auto& c : cases) {
        FakeDos dos;
        auto qualified = services::qualify_path(dos, c.text);
        EXPECT_EQ(qualified.path, c.path) << c.text;
        EXPECT_EQ(qualified.last_component_text(), c.last_component) << c.text;
    }
}

struct Rejected {
    std::string text;
    FailureNumber number;
};

TEST(QualifyPath, MalformedNamesAndMissingDrives) {
    // A colon in second place makes whatever stands before it a drive, so 1:x fails as a missing
    // drive, while the later colon in ab:c is a bad name. Characters past the cut are still
    // checked: song.text is accepted above, but abc.txtx+ fails on its plus sign. In a\..\..\..
    // the first two steps leave a and MUSIC, and the third has nothing left to leave.
    const Rejected cases[] = {
        {"C:\\..", FailureNumber::BadFileName},
        {"\\..", FailureNumber::BadFileName},
        {"..\\..", FailureNumber::BadFileName},
        {"a\\..\\..\\..", FailureNumber::BadFileName},
        {"\\\\..", FailureNumber::BadFileName},
        {"...", FailureNumber::BadFileName},
        {".BAS", FailureNumber::BadFileName},
        {"..A", FailureNumber::BadFileName},
        {"A..B", FailureNumber::BadFileName},
        {"A.B.C", FailureNumber::BadFileName},
        {"ABCDEFGHI.TXT", FailureNumber::BadFileName},
        {"a+b", FailureNumber::BadFileName},
        {"a,b", FailureNumber::BadFileName},
        {"a;b", FailureNumber::BadFileName},
        {"a=b", FailureNumber::BadFileName},
        {"a[b", FailureNumber::BadFileName},
        {"a]b", FailureNumber::BadFileName},
        {"a|b", FailureNumber::BadFileName},
        {"a<b", FailureNumber::BadFileName},
        {"a>b", FailureNumber::BadFileName},
        {"a\"b", FailureNumber::BadFileName},
        {"ab:c", FailureNumber::BadFileName},
        {"C:a:b", FailureNumber::BadFileName},
        {"a\tb", FailureNumber::BadFileName},
        {std::string("a\0b", 3), FailureNumber::BadFileName},
        {"abc.txtx+", FailureNumber::BadFileName},
        {" a", FailureNumber::BadFileName},
        {"a\\ b", FailureNumber::BadFileName},
        {longest_path() + "\\", FailureNumber::BadFileName},
        {longest_path() + "\\.", FailureNumber::BadFileName},
        {"Q:x", FailureNumber::DeviceUnavailable},
        {"q:", FailureNumber::DeviceUnavailable},
        {"@:x", FailureNumber::DeviceUnavailable},
        {"1:x", FailureNumber::DeviceUnavailable},
        {"::", FailureNumber::DeviceUnavailable},
        {std::string("\x80:x"), FailureNumber::DeviceUnavailable},
    };
    for (const auto& c : cases) {
        FakeDos dos;
        EXPECT_EQ(failure_of([&] { services::qualify_path(dos, c.text); }), c.number) << c.text;
    }
}

TEST(QualifyPath, TheCurrentDriveAndItsDirectoryComeFromDos) {
    FakeDos dos;
    dos.drive = 3;  // D:
    EXPECT_EQ(services::qualify_path(dos, "x").path, "D:\\X");
    // The fake's drive counts from 0, so D: is 3 there, but directories is keyed from 1, so D: is
    // 4 here.
    dos.directories[4] = "ONE\\TWO";
    EXPECT_EQ(services::qualify_path(dos, "..\\x").path, "D:\\ONE\\X");
    EXPECT_EQ(services::qualify_path(dos, "c:x").path, "C:\\MUSIC\\X") << "each drive its own directory";
    EXPECT_EQ(services::qualify_path(dos, "\\x").path, "D:\\X");
}

struct DriveTrouble {
    const char* what;
    bool in_free_space;  // else in the current directory
    machine::DosError error;
    FailureNumber number;
};

TEST(QualifyPath, FailingDriveQueries) {
    using machine::CriticalError;
    // The same 0x53 comes with critical codes 2, 7 and 8 and gives three different failures, so
    // the critical code decides the number.
    const DriveTrouble cases[] = {
        {"no directory", false, {machine::dos_error::invalid_drive}, FailureNumber::DeviceUnavailable},
        {"no free space", true, {machine::dos_error::invalid_drive}, FailureNumber::DeviceUnavailable},
        {"not ready", true, {0x53, CriticalError{2, false}}, FailureNumber::DiskNotReady},
        {"not ready", false, {0x53, CriticalError{2, false}}, FailureNumber::DiskNotReady},
        {"unknown media", false, {0x53, CriticalError{7, false}}, FailureNumber::DiskMediaError},
        {"sector not found", true, {0x53, CriticalError{8, false}}, FailureNumber::DeviceIoError},
    };
    for (const auto& c : cases) {
        FakeDos dos;
        (c.in_free_space ? dos.free_space_error : dos.directory_error) = c.error;
        // A relative name depends on both queries, so an error set in either one surfaces here.
        EXPECT_EQ(failure_of([&] { services::qualify_path(dos, "song.txt"); }), c.number) << c.what;
    }
}

TEST(QualifyPath, AnAbsolutePathNeedsNoCurrentDirectory) {
    FakeDos dos;
    // This error makes the relative song.txt fail in the test above; a path that starts at the
    // root must succeed in spite of it.
    dos.directory_error = machine::DosError{machine::dos_error::invalid_drive};
    EXPECT_EQ(services::qualify_path(dos, "\\song.txt").path, "C:\\SONG.TXT");
    EXPECT_EQ(services::qualify_path(dos, "\\\\host\\song.txt").path, "\\\\HOST\\SONG.TXT");
}

}  // namespace

// Any text at all, qualified with C: current at C:\MUSIC: either failure 64
// or 68, or a path of at most 128 characters, upper case, with no "." or
// ".." left, every name within 8 + 3, and a last component that begins
// after a separator. Qualifying the result again gives it back (but for
// the spaces an extension may end with, which a text's end loses).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/failure.h"
#include "services/path_qualification.h"
#include "support/fake_dos.h"

namespace {

using services::FailureNumber;

bool is_separator(char c) { return c == '\\' || c == '/'; }

void check(bool condition) {
    if (!condition) std::abort();
}

// A name between separators: not "." or "..", no more than 8 + 3.
void check_component(std::string_view name) {
    if (name.empty()) return;
    check(name != "." && name != "..");
    check(name.front() != ' ');
    auto dot = name.find('.');
    check(name.substr(0, dot).size() <= 8);
    if (dot != std::string_view::npos) {
        check(name.find('.', dot + 1) == std::string_view::npos);
        check(name.size() - dot - 1 <= 3);
    }
    for (char c : name) {
        check(static_cast<unsigned char>(c) >= ' ');
        check(std::string_view("\"+,:;<=>[]|").find(c) == std::string_view::npos);
    }
}

void check_path(const services::QualifiedPath& qualified) {
    const std::string& path = qualified.path;
    check(path.size() <= services::qualified_path_limit);
    for (char c : path) check(c < 'a' || c > 'z');
    std::size_t root = 0;
    if (path.starts_with("\\\\") || path.starts_with("//")) {
        root = 2;
    } else {
        check(path.size() >= 3 && (path[0] == 'C' || path[0] == 'D') && path[1] == ':' && is_separator(path[2]));
        root = 3;
    }
    check(qualified.last_component >= root && qualified.last_component <= path.size());
    check(is_separator(path[qualified.last_component - 1]));
    std::size_t start = root;
    for (std::size_t at = root; at <= path.size(); ++at) {
        if (at == path.size() || is_separator(path[at])) {
            check_component(std::string_view(path).substr(start, at - start));
            start = at + 1;
        }
    }
    check(path.find_first_of("\\/", qualified.last_component) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    testing_support::FakeDos dos;
    services::QualifiedPath qualified;
    try {
        qualified = services::qualify_path(dos, text);
    } catch (const services::Failure& failure) {
        check(failure.number() == FailureNumber::BadFileName || failure.number() == FailureNumber::DeviceUnavailable);
        return 0;
    }
    check_path(qualified);

    std::string expected = qualified.path;
    while (expected.back() == ' ') expected.pop_back();
    auto again = services::qualify_path(dos, qualified.path);
    check(again.path == expected);
    check(again.last_component == qualified.last_component);
    return 0;
}

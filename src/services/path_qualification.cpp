#include "services/path_qualification.h"

#include <cstdint>
#include <vector>

#include "machine/dos_names.h"
#include "services/critical_error.h"
#include "services/failure.h"

namespace services {

namespace {

// Control bytes and the characters DOS keeps out of file names.
bool is_forbidden(char c) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

[[noreturn]] void bad_name() { raise_failure(FailureNumber::BadFileName); }

// A drive query that failed: its critical error if it had one, else the
// drive is as good as absent.
[[noreturn]] void drive_failure(const machine::DosError& error, machine::DosServices& dos) {
    if (error.critical) raise_failure(critical_error_failure(*error.critical, dos));
    raise_failure(FailureNumber::DeviceUnavailable);
}

// Builds the qualified path a character at a time, keeping where each
// directory component begins so that ".." can take the last one away.
class PathBuilder {
public:
    void append(char c) {
        if (path_.size() == qualified_path_limit) bad_name();
        path_.push_back(c);
    }

    // The root's separator, or the current directory put in: components
    // that are already whole.
    void append_root(std::string_view text) {
        for (char c : text) append(c);
        component_ = path_.size();
    }
    void append_directory(std::string_view name) {
        directories_.push_back(path_.size());
        for (char c : name) append(c);
        append('\\');
        component_ = path_.size();
    }

    void take(char c) {
        c = machine::ascii_upper(c);
        if (machine::is_path_separator(c)) {
            append(c);
            end_component(true);
        } else if (c == '.') {
            take_dot();
        } else {
            take_name_character(c);
        }
    }

    QualifiedPath finish() {
        end_component(false);
        return {std::move(path_), component_};
    }

private:
    enum class Kind { Empty, Dots, Name };

    void take_dot() {
        switch (kind_) {
            case Kind::Empty:
                kind_ = Kind::Dots;
                break;
            case Kind::Dots:
                if (path_.size() - component_ == 2) bad_name();  // a third dot
                break;
            case Kind::Name:
                if (in_extension_) bad_name();
                in_extension_ = true;
                break;
        }
        append('.');
    }

    void take_name_character(char c) {
        if (is_forbidden(c)) bad_name();
        if (kind_ == Kind::Dots) bad_name();  // ".BAS"
        if (kind_ == Kind::Empty && c == ' ') bad_name();
        kind_ = Kind::Name;
        if (!in_extension_) {
            if (base_length_ < machine::name_width) {
                append(c);
                ++base_length_;
                return;
            }
            // A ninth character starts the extension.
            append('.');
            in_extension_ = true;
        }
        if (extension_length_ < machine::extension_width) {
            append(c);
            ++extension_length_;
        }
    }

    // "." goes with the separator after it; ".." with the directory before
    // it and both their separators.
    void end_component(bool at_separator) {
        if (kind_ == Kind::Dots) {
            if (path_.size() - component_ == 1 + (at_separator ? 1 : 0)) {
                path_.resize(component_);
            } else {
                if (directories_.empty()) bad_name();  // ".." at the root
                path_.resize(directories_.back());
                directories_.pop_back();
            }
        } else if (at_separator) {
            directories_.push_back(component_);
        } else {
            return;  // the last component stays where it began
        }
        component_ = path_.size();
        kind_ = Kind::Empty;
        base_length_ = 0;
        extension_length_ = 0;
        in_extension_ = false;
    }

    std::string path_;
    std::vector<std::size_t> directories_;  // where each directory component begins
    std::size_t component_ = 0;             // where the current component begins
    Kind kind_ = Kind::Empty;
    std::size_t base_length_ = 0;
    std::size_t extension_length_ = 0;
    bool in_extension_ = false;
};

// Puts in the drive letter, and the drive's current directory unless the
// rest is absolute. The rest is what follows the drive.
void put_in_drive(machine::DosServices& dos, std::string_view& rest, PathBuilder& path) {
    char letter = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        letter = machine::ascii_upper(rest[0]);
        rest.remove_prefix(2);
    } else {
        letter = static_cast<char>('A' + dos.current_drive());
    }
    auto drive = static_cast<std::uint8_t>(static_cast<unsigned char>(letter) - 0x40);
    // Drive 0 would be the current drive to DOS, so '@' must not reach it.
    if (drive == 0) raise_failure(FailureNumber::DeviceUnavailable);
    auto space = dos.disk_free_space(drive);
    if (!space.ok()) drive_failure(space.error(), dos);
    if (space.value().sectors_per_cluster == machine::invalid_drive_reply) {
        raise_failure(FailureNumber::DeviceUnavailable);
    }
    path.append(letter);
    path.append(':');
    if (!rest.empty() && machine::is_path_separator(rest.front())) return;

    auto directory = dos.current_directory(drive);
    if (!directory.ok()) drive_failure(directory.error(), dos);
    path.append_root("\\");
    std::string_view names = directory.value();
    while (!names.empty()) {
        auto end = names.find('\\');
        if (end != 0) path.append_directory(names.substr(0, end));
        if (end == std::string_view::npos) break;
        names.remove_prefix(end + 1);
    }
}

}  // namespace

QualifiedPath qualify_path(machine::DosServices& dos, std::string_view text) {
    PathBuilder path;
    std::string_view rest = text;
    // Two leading separators name a network path, with no drive put in.
    bool network = text.starts_with("\\\\") || text.starts_with("//");
    if (!network) put_in_drive(dos, rest, path);

    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\0')) rest.remove_suffix(1);
    std::size_t root = network ? 2 : (!rest.empty() && machine::is_path_separator(rest.front()) ? 1 : 0);
    path.append_root(rest.substr(0, root));
    for (char c : rest.substr(root)) path.take(c);
    return path.finish();
}

}  // namespace services

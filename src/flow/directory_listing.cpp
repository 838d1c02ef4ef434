#include "flow/directory_listing.h"

#include <cstdint>
#include <string>

#include "flow/directory_cell.h"
#include "services/critical_error.h"
#include "services/failure.h"
#include "services/path_qualification.h"

namespace flow {

namespace {

using services::FailureNumber;

// Ordinary files and directories; never hidden or system files or the label.
constexpr std::uint8_t search_mask = machine::file_attribute::directory;

// A disk access that failed: by its critical error if it had one, else as
// the step's own failure.
[[noreturn]] void raise_access_failure(const machine::DosError& error, FailureNumber otherwise,
                                       machine::DosServices& dos) {
    if (error.critical) services::raise_failure(services::critical_error_failure(*error.critical, dos));
    services::raise_failure(otherwise);
}

// The search record is the listing's own: searches write into it only while
// the listing runs, and DOS is pointed away from it before it goes.
class TransferArea {
public:
    explicit TransferArea(machine::DosServices& dos) : dos_(dos) { dos_.set_transfer_address(&record_); }
    ~TransferArea() { dos_.set_transfer_address(nullptr); }
    TransferArea(const TransferArea&) = delete;
    TransferArea& operator=(const TransferArea&) = delete;

    const machine::SearchRecord& record() const { return record_; }

private:
    machine::DosServices& dos_;
    machine::SearchRecord record_;
};

// 1 = A, as functions 36h and 47h number drives. A network path's leading
// separator gives a number no drive has.
std::uint8_t drive_number(char letter) {
    return static_cast<std::uint8_t>(static_cast<unsigned char>(letter) - ('A' - 1));
}

// The drive's current directory, whatever directory the pattern names.
void print_header(services::Console& console, machine::DosServices& dos, char letter) {
    auto directory = dos.current_directory(drive_number(letter));
    if (!directory.ok()) services::raise_failure(FailureNumber::DeviceUnavailable);
    console.write_bytes(std::string{letter, ':', '\\'} + directory.value());
    console.end_line();
}

// Whether another cell still fits on the line after the output column.
bool next_cell_fits(const services::Console& console) {
    auto column = static_cast<std::uint16_t>(console.cursor_column() - 1);
    auto width = static_cast<std::uint16_t>(console.screen_width());
    return unsigned{column} + unsigned{directory_cell_width} < unsigned{width};
}

void print_entries(services::Console& console, machine::DosServices& dos, const std::string& pattern) {
    TransferArea area(dos);
    auto first = dos.find_first(pattern, search_mask);
    if (!first.ok()) raise_access_failure(first.error(), FailureNumber::FileNotFound, dos);
    for (;;) {
        const machine::SearchRecord& entry = area.record();
        bool is_directory = (entry.attribute & machine::file_attribute::directory) != 0;
        console.write_bytes(directory_cell(entry.name_text(), is_directory));
        if (!next_cell_fits(console)) console.end_line();
        auto next = dos.find_next();
        if (next.ok()) continue;
        // The end of the list, unless the disk itself failed.
        if (next.error().critical) raise_access_failure(next.error(), FailureNumber::DeviceIoError, dos);
        return;
    }
}

std::uint64_t free_bytes(machine::DosServices& dos, char letter) {
    auto space = dos.disk_free_space(drive_number(letter));
    if (!space.ok()) raise_access_failure(space.error(), FailureNumber::DeviceUnavailable, dos);
    const machine::DiskFreeSpace& free = space.value();
    // The drive was there when the pattern was qualified; gone since, it has
    // no figure to show.
    if (free.sectors_per_cluster == machine::invalid_drive_reply) {
        services::raise_failure(FailureNumber::DeviceUnavailable);
    }
    return free.available_clusters * free.sectors_per_cluster * free.bytes_per_sector;
}

}  // namespace

void list_directory(services::Console& console, machine::DosServices& dos, std::string_view pattern) {
    services::QualifiedPath qualified = services::qualify_path(dos, pattern);
    char letter = qualified.path.front();
    print_header(console, dos, letter);
    if (qualified.last_component_text().empty()) qualified.path += "*.*";
    print_entries(console, dos, qualified.path);
    console.end_line();
    std::string free = std::to_string(free_bytes(dos, letter));
    console.write_bytes(" ");
    console.write_bytes(free);
    console.write_bytes(" Bytes free");
    console.end_line();
}

}  // namespace flow

/*
 * Prepares the machine a tune plays on and the temporary directory behind its drive C:. A
 * TuneDirectory makes a fresh directory, puts the music there under one fixed DOS name, as a link
 * or as written bytes, and removes the directory when destroyed. PlayMachine gives that path to
 * its drive, and MessageStreams keeps the tail of the printed output for last_message to search.
 */
#include "tune/play_machine.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace tune {

void MessageStreams::write_output(std::string_view bytes) {
    // Trimming from the front keeps the newest bytes: with 500 held and 20 more written, the
    // oldest 8 go.
    tail_.append(bytes);
    if (tail_.size() > kept) tail_.erase(0, tail_.size() - kept);
}

std::string MessageStreams::last_message() const {
    std::string_view text(tail_);
    // Lines end with CR LF; the last one that is not blank, without its
    // trailing spaces.
    while (!text.empty()) {
        // For "Hi  \r\n" the first two passes find empty lines, cutting at LF and then at CR; the
        // third finds no cut and returns "Hi".
        std::size_t cut = text.find_last_of("\r\n");
        std::string_view line = cut == std::string_view::npos ? text : text.substr(cut + 1);
        std::size_t last = line.find_last_not_of(' ');
        if (last != std::string_view::npos) return std::string(line.substr(0, last + 1));
        if (cut == std::string_view::npos) break;
        text = text.substr(0, cut);
    }
    return {};
}

namespace {

std::filesystem::path private_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pctune-tune-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory: " + std::system_category().message(errno));
    }
    return pattern;
}

}  // namespace

TuneDirectory TuneDirectory::holding(std::string_view music_bytes) {
    TuneDirectory directory;
    directory.path_ = private_directory();
    std::ofstream file(directory.path_ / dos_name, std::ios::binary);
    file.write(music_bytes.data(), static_cast<std::streamsize>(music_bytes.size()));
    // Closing flushes the stream, so the check below also catches bytes that could not be written
    // out.
    file.close();
    if (!file) throw std::runtime_error("cannot write a temporary music file");
    return directory;
}

TuneDirectory::TuneDirectory(const std::filesystem::path& music_file) : path_(private_directory()) {
    std::error_code error;
    // A relative target would be resolved from the link's own directory, hence the absolute path.
    std::filesystem::create_symlink(std::filesystem::absolute(music_file), path_ / dos_name, error);
    if (error) {
        // No destructor runs for an object whose constructor throws, so the directory is removed
        // here.
        std::filesystem::remove_all(path_, error);
        throw std::runtime_error("cannot make a temporary link: " + error.message());
    }
}

TuneDirectory::~TuneDirectory() {
    // The path is empty after a move: the new owner removes the directory.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

PlayMachine::PlayMachine(const std::filesystem::path& music_file, machine::SpeakerListener* listener)
    : directory_(music_file),
      clock_(listener),
      ports_(clock_, {.speaker_present = true, .listener = listener}),
      drive_(directory_.path(), keyboard_) {}

}  // namespace tune

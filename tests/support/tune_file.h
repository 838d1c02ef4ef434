#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

// A music file in a directory of its own for one test.
class TuneFile {
public:
    explicit TuneFile(const std::string& content, const std::string& name = "tune.txt") {
        std::string pattern = (std::filesystem::temp_directory_path() / "pctune-test-XXXXXX").string();
        directory_ = ::mkdtemp(pattern.data());
        path_ = directory_ / name;
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TuneFile() { std::filesystem::remove_all(directory_); }
    TuneFile(const TuneFile&) = delete;
    TuneFile& operator=(const TuneFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
};

// Lines joined with CR LF, each ended by one.
inline std::string dos_lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

#include "machine/host/alsa_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include "support/raw_samples.h"

namespace {

namespace fs = std::filesystem;

// ALSA's default device made the file plugin over the null device: what is
// played lands in a file.
struct CapturingAlsa : ::testing::Test {
    CapturingAlsa() {
        fs::create_directories(directory);
        std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm \"sink\"\n  file \"" << capture.string()
                              << "\"\n  format \"raw\"\n}\npcm.sink {\n  type null\n}\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    }
    ~CapturingAlsa() override {
        unsetenv("ALSA_CONFIG_PATH");
        fs::remove_all(directory);
    }

    fs::path directory = fs::temp_directory_path() / ("pctune-alsa-" + std::to_string(getpid()));
    fs::path config = directory / "asound.conf";
    fs::path capture = directory / "capture.raw";
};

TEST_F(CapturingAlsa, PlaysTheSamplesAsWritten) {
    auto output = host::AlsaOutput::open("default");
    ASSERT_NE(output, nullptr);
    // 10 ms periods in a 150 ms buffer, as asked.
    EXPECT_EQ(output->period_frames(), 480);
    EXPECT_EQ(output->buffer_frames(), 7200);
    std::vector<std::int16_t> samples(10000);
    std::iota(samples.begin(), samples.end(), std::int16_t{-5000});
    output->write(std::span(samples).first(100));  // less than a period: not started yet
    output->write(std::span(samples).subspan(100));
    output->drain();
    output.reset();
    EXPECT_EQ(read_raw_samples(capture.string()), samples);
}

TEST_F(CapturingAlsa, PlaysOnAfterARest) {
    // Resting, drained or not yet, and written to again: nothing written
    // is lost, and the null device, which takes everything at once, is
    // never taken for one that holds what it was given.
    auto output = host::AlsaOutput::open("default");
    ASSERT_NE(output, nullptr);
    std::vector<std::int16_t> samples(6000);
    std::iota(samples.begin(), samples.end(), std::int16_t{-3000});
    output->write(std::span(samples).first(2000));
    auto fill = output->fill();
    ASSERT_TRUE(fill.has_value());
    EXPECT_FALSE(fill->playing);
    output->rest();
    output->write(std::span(samples).subspan(2000, 2000));
    output->rest();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    output->write(std::span(samples).subspan(4000));
    output->drain();
    output.reset();
    EXPECT_EQ(read_raw_samples(capture.string()), samples);
}

TEST_F(CapturingAlsa, NoDeviceIsNoOutputAndNoMessage) {
    testing::internal::CaptureStderr();
    auto output = host::AlsaOutput::open("no_such_device");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(said, "");
}

}  // namespace

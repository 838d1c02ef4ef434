/*
 * Runs the whole program once per case on a virtual machine that holds the case's content as
 * SONG.TXT, then checks the exit status, the screen rows and the speaker. The keys are all queued
 * beforehand, since run() returns only when the program has ended. Rows are compared from the one
 * below the answered file prompt.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "flow/program.h"
#include "machine/virtual/virtual_machine.h"
#include "support/prompts.h"

namespace {

using testing_support::file_prompt;
using testing_support::path_prompt;

struct Case {
    const char* what;
    std::string content;
    // An empty last entry demands a blank row, so output running on past the expected rows fails
    // the case.
    std::vector<std::string> after;  // the rows after the file prompt's
};

// The whole program on the virtual machine, given SONG.TXT: what follows
// the file prompt, and how the program ends.
TEST(MusicFileDialogue, FormatErrorsEndTheProgramAndGoodFilesPlay) {
    // 40000 is past 32767, the largest signed 16-bit value. 1355 divides the timer's 1193182 Hz
    // clock to about 880.6 Hz, shown as 881.
    const Case cases[] = {
        {"not a music file", "Hello\r\nvar:\r\nmusic:\r\n", {"Ошибка в формате файла.", ""}},
        {"a bad variable line", "var:\r\n1=2\r\nmusic:\r\n", {"Ошибка в команде.", ""}},
        {"ending before its music", "var:\r\nA=1\r\n", {"Ошибка в программе.", ""}},
        {"a value out of range", "var:\r\nA=40000\r\nmusic:\r\n", {"Ошибка в программе.", ""}},
        {"a good file",
         "var:\r\nA=1355\r\nmusic:\r\nA\r\n",
         {"", "Настраивается PC-динамик для подачи звука... Готово.", "Начинается воспроизведение звука.",
          "Частота волны: 881 Гц.", "Подача звука окончена.", "Номер октавы: 3.", path_prompt, file_prompt, ""}},
    };
    for (const auto& c : cases) {
        vm::VirtualMachine pc;
        std::ofstream(pc.drive_directory() / "SONG.TXT", std::ios::binary) << c.content;
        pc.keyboard.press(vm::keys::space);
        for (const char* answer : {"", "song.txt"}) {
            pc.keyboard.type(answer);
            pc.keyboard.press(vm::keys::enter);
        }
        // Due once the tune is over: a key waiting while it plays would stop it.
        pc.keyboard.press_at_tick(100, vm::keys::enter);
        // One Enter for each of the two prompts that come back after the tune.
        pc.keyboard.press_at_tick(100, vm::keys::enter);
        flow::Program program(pc.machine());
        EXPECT_EQ(program.run(), 0) << c.what;

        const auto rows = pc.screen_text();
        std::size_t at = 0;
        while (at < rows.size() && rows[at] != file_prompt + " song.txt") ++at;
        // If the prompt was not found, at equals rows.size() and this fails; it also keeps the
        // range below inside rows.
        ASSERT_LT(at + c.after.size(), rows.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                           rows.begin() + static_cast<std::ptrdiff_t>(at + 1 + c.after.size())),
                  c.after)
            << c.what;
        // Bits 0 and 1 are the timer gate and the speaker data.
        EXPECT_EQ(pc.ports.hardware().control_byte() & 0x03, 0) << c.what << ": the speaker is off";
        EXPECT_FALSE(pc.ports.hardware().signal().sounding) << c.what;
    }
}

}  // namespace

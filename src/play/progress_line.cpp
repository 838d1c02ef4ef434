/*
 * Draws a one-line progress display on a terminal: time, bar and a phrase for the current sound.
 * Without a follow() source, show() draws at once. With one, show() only queues phrases with their
 * start times, and refresh() draws the phrase that matches the clock heard. Both paths end in
 * draw(), which remembers the text on screen so that clear() knows whether there is a line to
 * remove.
 */
#include "play/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "machine/io_ports.h"
#include "machine/utf8.h"

namespace play {

namespace {

constexpr int bar_width = 20;
constexpr int echo_room = 3;  // columns left free at the end of the line

int terminal_columns(std::FILE* terminal) {
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string cut_to(const std::string& text, std::size_t columns) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // never splits one: "añb" cut to 2 keeps three bytes, "añ".
        if ((text[i] & 0xC0) != 0x80 && seen++ == columns) return text.substr(0, i);
    }
    return text;
}

}  // namespace

const char* sound_kind_word(sound::SoundStatus::Kind kind) {
    switch (kind) {
        case sound::SoundStatus::Kind::Pause:
            return "pause";
        case sound::SoundStatus::Kind::NoSound:
            return "no sound";
        case sound::SoundStatus::Kind::Tone:
            break;
    }
    return "tone";
}

std::string status_phrase(const sound::NoteTable& notes, std::int16_t divisor, bool speaker_on) {
    sound::SoundStatus status = sound::sound_status(notes, divisor, speaker_on);
    if (status.kind != sound::SoundStatus::Kind::Tone) return sound_kind_word(status.kind);
    std::string phrase = std::to_string(status.hertz) + " Hz";
    if (!status.note) return phrase;
    return phrase + ", " + machine::cp866_to_utf8(notes.row(status.note->row).name) + " " +
           std::to_string(status.note->octave);
}

std::string clock_text(std::uint64_t clocks, bool rounded) {
    // With rounding, 62.6 seconds reads 1:03; without it, 1:02.
    std::uint64_t seconds = (clocks + (rounded ? machine::timer_clock_hz / 2 : 0)) / machine::timer_clock_hz;
    std::string text = std::to_string(seconds / 60) + ":";
    if (seconds % 60 < 10) text += "0";
    return text + std::to_string(seconds % 60);
}

void ProgressLine::show(std::uint64_t now_clocks, const std::string& phrase) {
    if (!heard_) {
        draw(now_clocks, phrase);
    } else if (noted_.empty() || noted_.back().second != phrase) {
        // A phrase equal to the last one queued is dropped, so an entry's time is when its phrase
        // began.
        noted_.emplace_back(now_clocks, phrase);
    }
}

void ProgressLine::follow(std::function<std::uint64_t()> heard) { heard_ = std::move(heard); }

void ProgressLine::refresh() {
    if (!heard_) return;
    std::uint64_t heard = heard_();
    while (noted_.size() > 1 && noted_[1].first <= heard) noted_.pop_front();
    // The loop above leaves the latest phrase already begun in front: with entries at 0, 100 and
    // 200 and 150 heard, the one at 100 remains. Nothing is drawn before the first phrase is
    // heard.
    if (noted_.empty() || noted_.front().first > heard) return;
    draw(std::min(heard, total_clocks_), noted_.front().second);
}

void ProgressLine::draw(std::uint64_t now_clocks, const std::string& phrase) {
    // At least 1, as a tune of zero length would otherwise divide by zero below.
    std::uint64_t total = std::max<std::uint64_t>(total_clocks_, 1);
    // Capping the time at the total keeps filled within bar_width, so the count of dashes cannot
    // go negative; three quarters through gives 15 of 20.
    auto filled = static_cast<int>(std::min<std::uint64_t>(now_clocks, total) * bar_width / total);
    // The total is rounded; the time elapsed reaches it at the end.
    const std::string total_text = clock_text(total_clocks_, true);
    std::string text = (now_clocks >= total_clocks_ ? total_text : clock_text(now_clocks)) + " / " + total_text +
                       "  [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(bar_width - filled), '-') + "]  " + phrase;
    // Never as wide as the terminal: a wrapped line could not be redrawn
    // nor taken away, and the terminal's echo of Ctrl-C ("^C") after it
    // must not wrap either.
    text = cut_to(text, static_cast<std::size_t>(std::max(terminal_columns(terminal_) - echo_room, 1)));
    if (text == shown_) return;
    std::fprintf(terminal_, "\r%s\x1b[K", text.c_str());
    std::fflush(terminal_);
    shown_ = text;
}

void ProgressLine::clear() {
    if (shown_.empty()) return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    // Forgetting the text lets the next draw() print even an identical line again.
    shown_.clear();
}

}  // namespace play

#include "import/tick_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace importer {

namespace {

constexpr std::size_t leading_rest = 1;
constexpr std::size_t no_note = std::numeric_limits<std::size_t>::max();

// A time in ticks from the start of the tune, its leading rest included.
double tick_time(double seconds, double stretch) { return seconds * stretch / machine::tick_seconds + leading_rest; }

std::size_t nearest_tick(double ticks) { return static_cast<std::size_t>(std::max(std::round(ticks), 0.0)); }

// A stretch of time where one note is the highest sounding.
struct Segment {
    Key key;
    std::size_t note;
    double start;  // in ticks
    double end;
    double note_start;  // where its note was struck
};

// The highest voice, a segment at a time: where the highest key sounding
// changes, or a note of that key is struck anew, a segment starts. Of notes
// of one key sounding at once, the one struck last is heard. At one moment
// the notes that end go before those that start.
class HighestVoice {
public:
    HighestVoice(const Melody& melody, double stretch) : notes_(melody.notes), stretch_(stretch) {}

    // The next segment in time order; false after the last.
    bool next(Segment& segment) {
        while (ready_.empty()) {
            if (!step()) return false;
        }
        segment = ready_.front();
        ready_.pop_front();
        return true;
    }

private:
    using Voice = std::pair<Key, std::size_t>;  // by key, then by the order struck

    bool step() {
        const bool starts = next_note_ < notes_.size();
        const double start = starts ? tick_time(notes_[next_note_].start_seconds, stretch_) : 0.0;
        if (!ends_.empty() && (!starts || ends_.top().first <= start)) {
            const double end = ends_.top().first;
            while (!ends_.empty() && ends_.top().first == end) {
                sounding_.erase(ends_.top().second);
                ends_.pop();
            }
            settle(end);
            return true;
        }
        if (!starts) return false;
        const std::size_t at = next_note_++;
        const double end = tick_time(notes_[at].end_seconds, stretch_);
        if (!(end > start)) return true;
        const Voice voice{notes_[at].key, at};
        sounding_.insert(voice);
        ends_.push({end, voice});
        settle(start);
        return true;
    }

    void settle(double time) {
        const Voice now = sounding_.empty() ? Voice{0, no_note} : *sounding_.rbegin();
        if (now.second == top_.second) return;
        if (top_.second != no_note && time > top_start_) {
            ready_.push_back(
                {top_.first, top_.second, top_start_, time, tick_time(notes_[top_.second].start_seconds, stretch_)});
        }
        top_ = now;
        top_start_ = time;
    }

    const std::vector<Note>& notes_;
    double stretch_;
    std::size_t next_note_ = 0;
    std::set<Voice> sounding_;
    std::priority_queue<std::pair<double, Voice>, std::vector<std::pair<double, Voice>>, std::greater<>> ends_;
    Voice top_{0, no_note};
    double top_start_ = 0.0;
    std::deque<Segment> ready_;
};

std::string hours_text(double seconds) {
    // Past a thousand years the figure says nothing more.
    if (!(seconds < 3.2e10)) return "more than a thousand years";
    const auto minutes = static_cast<long long>(seconds / 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    return text;
}

// The note that sounds for the largest part of the span [tick, tick + 1)
// of the segments given, a rest counting as a key of its own and a tie
// going to the one heard first; no_note for a rest.
std::size_t most_of_tick(const std::deque<Segment>& segments, std::size_t tick) {
    const double from = static_cast<double>(tick);
    const double to = from + 1.0;
    struct Share {
        Key key;
        double length;
        double first;  // where in the tick it is first heard
        // Of the key's notes, one struck before the tick's middle, then the
        // one with the largest part: a note struck anew late in the tick
        // starts on the next.
        std::size_t note;
        bool note_early;
        double note_length;
    };
    std::vector<Share> shares;
    double rest = 0.0;
    double rest_first = to;
    double covered = from;
    for (const Segment& segment : segments) {
        const double start = std::max(segment.start, from);
        const double end = std::min(segment.end, to);
        if (end <= start) continue;
        if (start > covered) {
            rest += start - covered;
            rest_first = std::min(rest_first, covered);
        }
        covered = std::max(covered, end);
        auto share = std::ranges::find(shares, segment.key, &Share::key);
        if (share == shares.end()) {
            shares.push_back({segment.key, 0.0, start, no_note, false, 0.0});
            share = shares.end() - 1;
        }
        share->length += end - start;
        const bool early = segment.note_start <= from + 0.5;
        if (share->note == no_note || (early && !share->note_early) ||
            (early == share->note_early && end - start > share->note_length)) {
            share->note = segment.note;
            share->note_early = early;
            share->note_length = end - start;
        }
    }
    if (covered < to) {
        rest += to - covered;
        rest_first = std::min(rest_first, covered);
    }
    const Share* best = nullptr;
    for (const Share& share : shares) {
        if (!best || share.length > best->length || (share.length == best->length && share.first < best->first))
            best = &share;
    }
    if (best && (best->length > rest || (best->length == rest && best->first < rest_first))) return best->note;
    return no_note;
}

}  // namespace

TickTune to_ticks(const Melody& melody, double stretch) {
    if (!(stretch > 0.0) || !std::isfinite(stretch)) throw std::runtime_error("the tempo must be a positive number");
    double last_seconds = melody.end_seconds;
    for (const Note& note : melody.notes) last_seconds = std::max(last_seconds, note.end_seconds);
    if (!(last_seconds * stretch <= longest_tune_seconds)) {
        throw std::runtime_error("the tune would last " + hours_text(last_seconds * stretch) +
                                 ", longer than a day, the most pctune-import makes (a faster --tempo shortens it)");
    }

    if (!std::ranges::is_sorted(melody.notes, {}, &Note::start_seconds)) {
        Melody sorted = melody;
        std::ranges::stable_sort(sorted.notes, {}, &Note::start_seconds);
        return to_ticks(sorted, stretch);
    }

    const std::size_t length = std::max(nearest_tick(tick_time(last_seconds, stretch)), leading_rest);
    TickTune tune;
    tune.ticks.assign(length, std::nullopt);
    std::vector<std::size_t> tick_notes(length, no_note);
    enum : std::uint8_t { unheard, in_melody, heard };
    std::vector<std::uint8_t> heard_as(melody.notes.size(), unheard);
    auto sound = [&](std::size_t tick, std::size_t note) {
        if (tick >= length || note == no_note) return;
        tune.ticks[tick] = melody.notes[note].key;
        tick_notes[tick] = note;
        heard_as[note] = heard;
    };

    // Each segment takes the ticks from the one nearest its start to the one
    // nearest its end: rounding keeps their order, so none takes another's.
    // One shorter than half a tick that still rounds to a tick keeps it only
    // if it sounds for more of it than anything else; which, is settled once
    // every segment reaching into that tick is known.
    HighestVoice voice(melody, stretch);
    std::deque<Segment> recent;         // those that may reach into an unsettled tick
    std::deque<std::size_t> unsettled;  // ascending
    auto settle_until = [&](double time) {
        while (!unsettled.empty() && static_cast<double>(unsettled.front()) + 1.0 <= time) {
            sound(unsettled.front(), most_of_tick(recent, unsettled.front()));
            unsettled.pop_front();
        }
    };
    for (Segment segment{}; voice.next(segment);) {
        settle_until(segment.start);
        if (heard_as[segment.note] == unheard) heard_as[segment.note] = in_melody;
        const std::size_t first = nearest_tick(segment.start);
        const std::size_t last = nearest_tick(segment.end);
        if (last > first && segment.end - segment.start < 0.5) {
            unsettled.push_back(first);
        } else {
            for (std::size_t tick = first; tick < last; ++tick) sound(tick, segment.note);
        }
        recent.push_back(segment);
        const double needed = unsettled.empty() ? segment.start : static_cast<double>(unsettled.front());
        while (recent.size() > 1 && recent.front().end <= needed) recent.pop_front();
    }
    settle_until(std::numeric_limits<double>::infinity());

    // Equal keys of two notes in a row: a tick of rest between them, taken
    // from the first where it has two.
    std::size_t run_start = leading_rest;
    for (std::size_t tick = leading_rest + 1; tick < length; ++tick) {
        if (tick_notes[tick] == tick_notes[tick - 1]) continue;
        if (tick_notes[tick] != no_note && tick_notes[tick - 1] != no_note &&
            tune.ticks[tick] == tune.ticks[tick - 1] && tick - run_start >= 2) {
            tune.ticks[tick - 1] = std::nullopt;
        }
        run_start = tick;
    }

    // A note of the melody that no tick sounds and that is shorter than a
    // tick was too short for one; a long one no tick sounds was only ever
    // heard for moments under the melody (a chord struck early).
    for (std::size_t at = 0; at < melody.notes.size(); ++at) {
        const Note& note = melody.notes[at];
        if (heard_as[at] == in_melody && (note.end_seconds - note.start_seconds) * stretch < machine::tick_seconds)
            ++tune.left_out_notes;
    }

    for (double seconds : melody.line_start_seconds) {
        const std::size_t tick = nearest_tick(tick_time(seconds, stretch));
        if (tick > leading_rest && tick < tune.ticks.size()) tune.line_start_ticks.push_back(tick);
    }
    std::ranges::sort(tune.line_start_ticks);
    tune.line_start_ticks.erase(std::unique(tune.line_start_ticks.begin(), tune.line_start_ticks.end()),
                                tune.line_start_ticks.end());
    return tune;
}

}  // namespace importer

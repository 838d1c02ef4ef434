#include "import/tick_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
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
double tick_time(double seconds, double stretch) { return seconds * stretch / tick_seconds + leading_rest; }

std::size_t nearest_tick(double ticks) { return static_cast<std::size_t>(std::max(std::round(ticks), 0.0)); }

// A stretch of time where one note is the highest sounding.
struct Segment {
    Key key;
    std::size_t note;
    double start;  // in ticks
    double end;
};

// The highest voice: where the highest key sounding changes, or a note of
// that key is struck anew, a segment starts. Of notes of one key sounding
// at once, the one struck last is heard. At one moment the notes that end
// go before those that start.
std::vector<Segment> highest_voice(const Melody& melody, const std::vector<std::size_t>& order, double stretch) {
    std::vector<Segment> segments;
    std::set<std::pair<Key, std::size_t>> sounding;  // by key, then by the order struck
    using End = std::pair<double, std::pair<Key, std::size_t>>;
    std::priority_queue<End, std::vector<End>, std::greater<>> ends;
    Key top_key = 0;
    std::size_t top_note = no_note;
    double top_start = 0.0;
    auto settle = [&](double time) {
        const auto now = sounding.empty() ? std::pair<Key, std::size_t>{0, no_note} : *sounding.rbegin();
        if (now.second == top_note) return;
        if (top_note != no_note && time > top_start) segments.push_back({top_key, top_note, top_start, time});
        top_key = now.first;
        top_note = now.second;
        top_start = time;
    };
    auto end_until = [&](double time) {
        while (!ends.empty() && ends.top().first <= time) {
            const double end = ends.top().first;
            while (!ends.empty() && ends.top().first == end) {
                sounding.erase(ends.top().second);
                ends.pop();
            }
            settle(end);
        }
    };
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const Note& note = melody.notes[order[rank]];
        const double start = tick_time(note.start_seconds, stretch);
        const double end = tick_time(note.end_seconds, stretch);
        if (!(end > start)) continue;
        end_until(start);
        const std::pair<Key, std::size_t> voice{note.key, rank};
        sounding.insert(voice);
        ends.push({end, voice});
        settle(start);
    }
    end_until(std::numeric_limits<double>::infinity());
    // The segments name the notes as the melody holds them.
    for (Segment& segment : segments) segment.note = order[segment.note];
    return segments;
}

std::string hours_text(double seconds) {
    const auto minutes = static_cast<long long>(seconds / 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    return text;
}

// What the segments give a tick's span [tick, tick + 1): a share of it for
// each key, and for the rest.
struct Share {
    Key key;
    double length;
    double first;      // where in the tick it is first heard
    std::size_t note;  // of the key's segments, the one with the largest part
    double note_length;
};

}  // namespace

TickTune to_ticks(const Melody& melody, double stretch) {
    if (!(stretch > 0.0) || !std::isfinite(stretch)) throw std::runtime_error("the tempo must be a positive number");
    double last_seconds = melody.end_seconds;
    for (const Note& note : melody.notes) last_seconds = std::max(last_seconds, note.end_seconds);
    if (!(last_seconds * stretch <= longest_tune_seconds)) {
        throw std::runtime_error("the tune would last " + hours_text(last_seconds * stretch) +
                                 ", longer than a day, the most pctune-import makes (a faster --tempo shortens it)");
    }

    // The notes in the order they start, should a reader not keep it.
    std::vector<std::size_t> order(melody.notes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, {}, [&](std::size_t at) { return melody.notes[at].start_seconds; });
    const std::vector<Segment> segments = highest_voice(melody, order, stretch);

    std::size_t length = std::max(nearest_tick(tick_time(last_seconds, stretch)), leading_rest);
    TickTune tune;
    tune.ticks.assign(length, std::nullopt);
    std::vector<std::size_t> tick_notes(length, no_note);
    std::vector<bool> heard(melody.notes.size(), false);
    std::vector<Share> shares;
    std::size_t next = 0;  // the first segment that may reach into the tick
    for (std::size_t tick = leading_rest; tick < length; ++tick) {
        const double from = static_cast<double>(tick);
        const double to = from + 1.0;
        shares.clear();
        double rest = 0.0;
        double rest_first = to;
        double covered = from;
        for (std::size_t at = next; at < segments.size() && segments[at].start < to; ++at) {
            const Segment& segment = segments[at];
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
                shares.push_back({segment.key, 0.0, start, segment.note, 0.0});
                share = shares.end() - 1;
            }
            share->length += end - start;
            if (end - start > share->note_length) {
                share->note = segment.note;
                share->note_length = end - start;
            }
        }
        if (covered < to) {
            rest += to - covered;
            rest_first = std::min(rest_first, covered);
        }
        while (next < segments.size() && segments[next].end <= to) ++next;

        const Share* best = nullptr;
        for (const Share& share : shares) {
            if (!best || share.length > best->length || (share.length == best->length && share.first < best->first))
                best = &share;
        }
        if (best && (best->length > rest || (best->length == rest && best->first < rest_first))) {
            tune.ticks[tick] = best->key;
            tick_notes[tick] = best->note;
            heard[best->note] = true;
        }
    }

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

    // A note of the melody that no tick sounds and that, on its own, would
    // round to no tick was too short for one.
    for (const Segment& segment : segments) {
        const Note& note = melody.notes[segment.note];
        if (heard[segment.note]) continue;
        heard[segment.note] = true;  // counted once
        if (nearest_tick(tick_time(note.start_seconds, stretch)) == nearest_tick(tick_time(note.end_seconds, stretch)))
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

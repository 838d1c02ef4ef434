#include "import/tick_timeline.h"

#include <algorithm>
#include <cmath>

namespace importer {

namespace {

constexpr std::size_t leading_rest = 1;

// Long inputs stay far from the edge of the tick count.
constexpr double longest_tune = longest_tune_seconds / machine::tick_seconds;

std::size_t tick_of(double seconds, double stretch) {
    const double ticks = std::round(seconds * stretch / machine::tick_seconds);
    return leading_rest + static_cast<std::size_t>(std::clamp(ticks, 0.0, longest_tune));
}

struct Span {
    Key key;
    std::size_t start_tick;
    std::size_t end_tick;
};

}  // namespace

TickTune to_ticks(const Melody& melody, double stretch) {
    std::vector<Span> spans;
    std::size_t cursor = leading_rest;
    for (const Note& note : melody.notes) {
        const std::size_t start = std::max(tick_of(note.start_seconds, stretch), cursor);
        const std::size_t end = std::max(tick_of(note.end_seconds, stretch), start + 1);
        if (!spans.empty()) {
            Span& before = spans.back();
            if (before.key == note.key && before.end_tick == start && before.end_tick - before.start_tick >= 2)
                --before.end_tick;
        }
        spans.push_back({note.key, start, end});
        cursor = end;
    }

    TickTune tune;
    tune.ticks.assign(std::max(cursor, tick_of(melody.end_seconds, stretch)), std::nullopt);
    for (const Span& span : spans) {
        std::fill(tune.ticks.begin() + static_cast<std::ptrdiff_t>(span.start_tick),
                  tune.ticks.begin() + static_cast<std::ptrdiff_t>(span.end_tick), span.key);
    }
    for (double seconds : melody.line_start_seconds) {
        const std::size_t tick = tick_of(seconds, stretch);
        if (tick > leading_rest && tick < tune.ticks.size()) tune.line_start_ticks.push_back(tick);
    }
    std::sort(tune.line_start_ticks.begin(), tune.line_start_ticks.end());
    tune.line_start_ticks.erase(std::unique(tune.line_start_ticks.begin(), tune.line_start_ticks.end()),
                                tune.line_start_ticks.end());
    return tune;
}

}  // namespace importer

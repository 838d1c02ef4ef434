#include "import/tick_timeline.h"

#include <algorithm>
#include <cmath>

namespace importer {

namespace {

constexpr std::size_t leading_rest = 1;

// Long inputs stay far from the edge of the tick count.
constexpr double longest_tune = longest_tune_seconds / tick_seconds;

std::size_t tick_of(double seconds, double stretch) {
    const double ticks = std::round(seconds * stretch / tick_seconds);
    return leading_rest + static_cast<std::size_t>(std::clamp(ticks, 0.0, longest_tune));
}

struct Span {
    Key key;
    std::size_t start;
    std::size_t end;
};

}  // namespace

TickTune to_ticks(const Melody& melody, double stretch) {
    std::vector<Span> spans;
    std::size_t cursor = leading_rest;
    for (const Note& note : melody.notes) {
        const std::size_t start = std::max(tick_of(note.start, stretch), cursor);
        const std::size_t end = std::max(tick_of(note.end, stretch), start + 1);
        if (!spans.empty()) {
            Span& before = spans.back();
            if (before.key == note.key && before.end == start && before.end - before.start >= 2) --before.end;
        }
        spans.push_back({note.key, start, end});
        cursor = end;
    }

    TickTune tune;
    tune.ticks.assign(std::max(cursor, tick_of(melody.end, stretch)), std::nullopt);
    for (const Span& span : spans) {
        std::fill(tune.ticks.begin() + static_cast<std::ptrdiff_t>(span.start),
                  tune.ticks.begin() + static_cast<std::ptrdiff_t>(span.end), span.key);
    }
    for (double seconds : melody.line_starts) {
        const std::size_t tick = tick_of(seconds, stretch);
        if (tick > leading_rest && tick < tune.ticks.size()) tune.line_starts.push_back(tick);
    }
    std::sort(tune.line_starts.begin(), tune.line_starts.end());
    tune.line_starts.erase(std::unique(tune.line_starts.begin(), tune.line_starts.end()), tune.line_starts.end());
    return tune;
}

}  // namespace importer

/*
 * Passes on to the sink the overlap of each written block with a fixed range.
 */
#include "play/sample_window.h"

#include <algorithm>

namespace play {

void SampleWindow::write(std::span<const std::int16_t> samples) {
    auto size = static_cast<std::int64_t>(samples.size());
    std::int64_t begin = std::clamp(from_ - position_, std::int64_t{0}, size);
    // Range 5 to 12, position 10, 4 samples: begin 0, end 2.
    std::int64_t end = std::clamp(to_ - position_, begin, size);
    position_ += size;
    if (end > begin)
        sink_.write(samples.subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace play

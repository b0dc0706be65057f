// Reduction of a drawn picture to a palette of a fixed number of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "colour.h"

namespace maker {

// Exactly entry_count distinct colours. The required colours come first and are kept exactly, so
// pixels drawn in them (the caption gradient's rows, the strip colour at a seam) stay exact. When
// the picture has more colours than fit, the rest are chosen by median cut refined by a few
// rounds of k-means; when it has fewer, unused greys fill the palette up to its count.
std::vector<Rgb> build_palette(std::span<const Rgb> pixels, std::size_t entry_count,
                               std::span<const Rgb> required);

// Each pixel's nearest palette entry (squared RGB distance; the lower index wins a tie).
std::vector<std::uint8_t> map_to_palette(std::span<const Rgb> pixels, std::span<const Rgb> palette);

}  // namespace maker

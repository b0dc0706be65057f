/*
 * Picks a fixed-size palette for a picture and turns its pixels into palette indices.
 * build_palette places the required colours first, counts the remaining ones in a histogram, and
 * either takes them all or has median_cut propose entries that refine then adjusts. Greys fill
 * whatever room is left, so the result has the requested size or an exception is thrown.
 * map_to_palette is a separate second step that uses the same nearest-colour search as refine.
 * Ordered maps, a stable sort and fixed tie rules make equal input give equal output.
 */
#include "palette.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

namespace maker {

namespace {

struct Weighted {
  Rgb colour;
  std::size_t count;
};

int channel(Rgb c, int index) { return index == 0 ? c.r : index == 1 ? c.g : c.b; }

// At most 3 * 255 * 255 = 195075, so an int is ample.
int distance2(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The palette must not be empty, as entry 0 is read unconditionally. The strict comparison below
// keeps the lower index on a tie, and an exact match ends the search early.
std::size_t nearest(Rgb c, std::span<const Rgb> palette) {
  std::size_t best = 0;
  int best_distance = distance2(c, palette[0]);
  for (std::size_t i = 1; i < palette.size() && best_distance > 0; ++i) {
    const int d = distance2(c, palette[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Needs at least one colour with a count above zero, or it divides by zero. For example, red 10
// seen 3 times and red 50 seen once average to (30 + 50) / 4 = 20.
Rgb weighted_mean(std::span<const Weighted> colours) {
  std::array<double, 3> sum{};
  double total = 0;
  for (const Weighted& w : colours) {
    for (int i = 0; i < 3; ++i) sum[i] += static_cast<double>(channel(w.colour, i)) * w.count;
    total += static_cast<double>(w.count);
  }
  return {to_channel(sum[0] / total), to_channel(sum[1] / total), to_channel(sum[2] / total)};
}

// The widest channel of a box and its extent.
std::pair<int, int> widest_channel(std::span<const Weighted> box) {
  std::pair<int, int> best{0, -1};
  for (int i = 0; i < 3; ++i) {
    int lo = 255, hi = 0;
    for (const Weighted& w : box) {
      lo = std::min(lo, channel(w.colour, i));
      hi = std::max(hi, channel(w.colour, i));
    }
    if (hi - lo > best.second) best = {i, hi - lo};
  }
  return best;
}

// Splits the colour histogram into `target` boxes, always cutting the box with the widest
// extent at its weighted median; a wide box of rare colours (text edges) gets cut as readily as
// a busy one, which keeps thin antialiased lettering from washing out.
std::vector<Rgb> median_cut(std::vector<Weighted> histogram, std::size_t target) {
  // The caller passes more colours than target, and target is at least 1, so the first box is not
  // empty. Each cut leaves both parts non-empty, which weighted_mean relies on at the end.
  std::vector<std::vector<Weighted>> boxes{std::move(histogram)};
  while (boxes.size() < target) {
    // An index past the end means that no box can be cut.
    std::size_t pick = boxes.size();
    int pick_extent = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const int extent = widest_channel(boxes[i]).second;
      if (boxes[i].size() > 1 && extent > pick_extent) {
        pick = i;
        pick_extent = extent;
      }
    }
    if (pick == boxes.size()) break;
    std::vector<Weighted>& box = boxes[pick];
    const int axis = widest_channel(box).first;
    std::stable_sort(box.begin(), box.end(), [axis](const Weighted& a, const Weighted& b) {
      return channel(a.colour, axis) < channel(b.colour, axis);
    });
    std::size_t total = 0;
    for (const Weighted& w : box) total += w.count;
    // Finds the first position where the lower part holds at least half the pixels. Counts 5, 1,
    // 1, 1 cut after the first colour, since 5 * 2 >= 8. Counts 1, 1, 6 never get there before the
    // last colour, so the cut stays at 2; stopping one short of the end keeps the upper part from
    // being empty.
    std::size_t running = 0, cut = 1;
    for (std::size_t i = 0; i + 1 < box.size(); ++i) {
      running += box[i].count;
      cut = i + 1;
      if (running * 2 >= total) break;
    }
    std::vector<Weighted> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
    // Shrink the box before the push_back, which may reallocate boxes and leave this reference
    // dangling.
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<Rgb> out;
  out.reserve(boxes.size());
  for (const auto& box : boxes) out.push_back(weighted_mean(box));
  return out;
}

// Lloyd's k-means over the histogram; the first `fixed` entries never move.
void refine(std::vector<Rgb>& palette, std::size_t fixed, std::span<const Weighted> histogram) {
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<Weighted>> members(palette.size());
    // Fixed entries compete for colours too, so the movable ones are drawn only towards colours
    // that no fixed entry serves better.
    for (const Weighted& w : histogram) members[nearest(w.colour, palette)].push_back(w);
    for (std::size_t i = fixed; i < palette.size(); ++i) {
      // An entry that attracted no colour stays where it is, as there is nothing to average.
      if (!members[i].empty()) palette[i] = weighted_mean(members[i]);
    }
  }
}

}  // namespace

std::vector<Rgb> build_palette(std::span<const Rgb> pixels, std::size_t entry_count,
                               std::span<const Rgb> required) {
  std::vector<Rgb> palette;
  std::set<Rgb> taken;
  for (Rgb c : required) {
    if (taken.insert(c).second) palette.push_back(c);
  }
  if (palette.size() > entry_count) throw std::logic_error("more required colours than entries");

  std::map<Rgb, std::size_t> counts;
  for (Rgb c : pixels) {
    // Colours already required are left out, so they neither use up room nor pull the averages.
    if (!taken.contains(c)) ++counts[c];
  }
  std::vector<Weighted> histogram;
  histogram.reserve(counts.size());
  for (const auto& [colour, count] : counts) histogram.push_back({colour, count});

  const std::size_t room = entry_count - palette.size();
  std::vector<Rgb> chosen;
  if (histogram.size() <= room) {
    for (const Weighted& w : histogram) chosen.push_back(w.colour);
  } else if (room > 0) {
    // The required colours lead the trial palette so that refine can hold them still by count;
    // only the entries after them are copied back.
    std::vector<Rgb> trial = palette;
    for (Rgb c : median_cut(histogram, room)) trial.push_back(c);
    refine(trial, palette.size(), histogram);
    chosen.assign(trial.begin() + static_cast<std::ptrdiff_t>(palette.size()), trial.end());
    std::sort(chosen.begin(), chosen.end());
  }
  for (Rgb c : chosen) {
    // Averages can coincide with each other or with a required colour. Repeats are dropped here,
    // and the grey fill makes up the number.
    if (taken.insert(c).second) palette.push_back(c);
  }

  // Fewer distinct colours than entries: greys that no pixel uses. There are always enough,
  // since every grey the palette already holds is one fewer entry left to fill.
  for (int v = 0; v < 256 && palette.size() < entry_count; ++v) {
    const Rgb grey{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                   static_cast<std::uint8_t>(v)};
    if (taken.insert(grey).second) palette.push_back(grey);
  }
  // Reached when entry_count exceeds what the colours and 256 greys can supply, such as 300
  // entries for a picture of one colour.
  if (palette.size() != entry_count) throw std::logic_error("palette has the wrong size");
  return palette;
}

std::vector<std::uint8_t> map_to_palette(std::span<const Rgb> pixels,
                                         std::span<const Rgb> palette) {
  if (palette.empty() || palette.size() > 256) throw std::logic_error("bad palette size");
  std::map<Rgb, std::uint8_t> memo;
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size());
  for (Rgb c : pixels) {
    // The palette is searched once per distinct colour; repeated pixels reuse the remembered
    // index.
    auto [it, fresh] = memo.try_emplace(c, 0);
    if (fresh) it->second = static_cast<std::uint8_t>(nearest(c, palette));
    out.push_back(it->second);
  }
  return out;
}

}  // namespace maker

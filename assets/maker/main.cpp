// make-assets <out-dir>: draws the window's skin pictures and the application icon and writes
// them into <out-dir>. The output depends only on this program and the installed DejaVu Sans,
// so running it again gives the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "caption_gradient.h"
#include "dib.h"
#include "help_badge.h"
#include "icon_file.h"
#include "palette.h"
#include "pictures.h"
#include "text_layout.h"

namespace maker {
namespace {

// One row of the table that drives make_picture: it calls draw, checks the canvas against width
// and height, then reduces the pixels to palette_entries colours and writes them under file.
struct Picture {
  const char* file;
  int width;
  int height;
  // An exact count, not an upper limit: build_palette pads with unused greys to reach it. It
  // cannot exceed 256, because map_to_palette stores each index in one byte and refuses a larger
  // palette.
  std::size_t palette_entries;
  Canvas (*draw)();
  // Colours the picture must reproduce exactly, over and above the caption gradient.
  std::vector<Rgb> exact;
  bool shows_caption_gradient;
};

// Picture::draw takes no arguments, so these two wrappers bind the cross colour.
Canvas close_glyph() { return draw_close_glyph(kCloseCrossBlue); }
Canvas close_pressed() { return draw_close_glyph(kClosePressedRed); }

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> list{
      {"caption_right.bmp", 43, 25, 94, draw_caption_right, {}, true},
      {"close_glyph.bmp", 18, 20, 256, close_glyph, {kWhite, kCloseCrossBlue}, true},
      // The button keeps its mask without using it; it is the glyph itself.
      {"close_mask.bmp", 18, 20, 256, close_glyph, {kWhite, kCloseCrossBlue}, true},
      {"close_pressed.bmp", 18, 20, 249, close_pressed, {kWhite, kClosePressedRed}, true},
      {"caption_middle.bmp", 40, 25, 71, draw_caption_middle, {}, true},
      {"caption_left.bmp", 40, 25, 256, draw_caption_left, {}, true},
      {"banner_right.bmp", 165, 36, 255, draw_banner_right, {kStripColour, kWhite}, false},
      {"banner_left.bmp", 490, 36, 256, draw_banner_left, {kStripColour, kWhite}, false},
  };
  return list;
}

void make_picture(const Picture& picture, const std::filesystem::path& out_dir) {
  const Canvas canvas = picture.draw();
  if (canvas.width() != picture.width || canvas.height() != picture.height) {
    throw std::logic_error(std::string(picture.file) + " was drawn at the wrong size");
  }
  // A copy, because the table is shared and const while the gradient's colours are added for this
  // picture only. Repeats do no harm, since build_palette drops them, but the distinct colours
  // must fit in palette_entries or it throws.
  std::vector<Rgb> exact = picture.exact;
  if (picture.shows_caption_gradient) {
    exact.insert(exact.end(), kCaptionGradient.begin(), kCaptionGradient.end());
  }
  const std::vector<Rgb> pixels = canvas.opaque_pixels();
  const std::vector<Rgb> palette = build_palette(pixels, picture.palette_entries, exact);
  write_file(out_dir / picture.file, encode_palette_bmp(canvas.width(), canvas.height(), palette,
                                                        map_to_palette(pixels, palette)));
}

void make_icon(const std::filesystem::path& out_dir) {
  std::vector<IconImage> images;
  // Four sizes at three depths give 12 images, so encode_icon_file starts the first image's data
  // at 6 + 16 * 12 = 198 bytes. The canvas is drawn once per size, and all three depths are
  // encoded from the same pixels.
  for (int size : {48, 32, 24, 16}) {
    Canvas canvas(size, size);
    draw_help_badge(canvas.cr(), 0, 0, size);
    canvas.write_png(out_dir / ("icon-" + std::to_string(size) + ".png"));
    const std::vector<Rgba> pixels = canvas.pixels();
    for (int bits : {4, 8, 32}) images.push_back(encode_icon_image(pixels, size, bits));
  }
  write_file(out_dir / "app.ico", encode_icon_file(images));

  // Kept in a named string because the next call only receives a pointer into it and a length.
  const std::string svg = help_badge_svg(48);
  write_file(out_dir / "app.svg", {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()});
}

}  // namespace
}  // namespace maker

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out-dir>\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path out_dir = argv[1];
    std::filesystem::create_directories(out_dir);
    // TextLayout throws without a live session, so this comes before any drawing and lasts until
    // the icon is done. Being inside the try, a missing font ends as a message and exit status 1,
    // while wrong usage gives 2.
    const maker::FontSession fonts;
    for (const maker::Picture& picture : maker::pictures()) maker::make_picture(picture, out_dir);
    maker::make_icon(out_dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}

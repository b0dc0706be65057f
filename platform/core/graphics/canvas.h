// A drawing surface in the manner of a device context: a pen for outlines, a brush for fills, a
// font for text, on a cairo context. It draws on an image surface of its own bitmap or on a cairo
// context lent by the window's paint, and needs no display either way.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "platform/core/graphics/cairo_ptr.h"
#include "platform/core/graphics/color.h"
#include "platform/core/graphics/font.h"
#include "platform/core/types.h"

class TGraphic;

enum TPenStyle { psSolid, psDash, psDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
  int Width = 1;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

class TCanvas {
 public:
  // Draws on the surface, which the canvas keeps a reference to while it is attached.
  explicit TCanvas(cairo_surface_t* surface);
  // Draws through a context somebody else owns (a window's paint); the canvas saves its state on
  // entry and restores it on destruction, so the lender gets its context back as it lent it.
  explicit TCanvas(cairo_t* borrowed);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Moves an owning canvas to another surface (its bitmap was resized), keeping pen, brush, font.
  void AttachSurface(cairo_surface_t* surface);

  TPen Pen;
  TBrush Brush;
  TFont Font;
  // Raised after each drawing operation; a bitmap uses it to tell its picture it changed.
  std::function<void()> OnChange;

  // Fills the rectangle with the brush (nothing with a hollow brush).
  void FillRect(const TRect& rect);
  // Fills with the brush and outlines with the pen, the outline lying inside the rectangle's
  // right and bottom edges as a device context draws it.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  // Draws the graphic scaled into the rectangle; an empty graphic or rectangle draws nothing.
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // Draws the graphic at its natural size with its top-left corner at (x, y).
  void Draw(int x, int y, const TGraphic& graphic);
  // Text in UTF-8, its top-left corner at (x, y), in the font's colour; with a solid brush the
  // text's box is filled with the brush colour first.
  void TextOut(int x, int y, const std::string& text);
  TSize TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }

  cairo_t* Handle() const { return cr_; }

 private:
  void SetSourceColor(TColor color);
  void Changed();

  CairoContextPtr owned_;
  cairo_t* cr_ = nullptr;
  bool borrowed_ = false;
};

// Sets the cairo source to an opaque colour (system colours resolved).
void SetCairoColor(cairo_t* cr, TColor color);

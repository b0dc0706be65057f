/*
 * Draws a caption twice, a shadow copy and then the caption itself, kept one shadow size apart on
 * both axes. Setters return early when nothing changes and otherwise ask for a repaint. Caption,
 * font and shadow size also affect the extent, so their changes go through AdjustSize as well,
 * while CanAutoSize reports the size that Paint needs.
 */
#include "platform/core/cool_label.h"

#include <cairo.h>

#include "platform/core/graphics/cairo_ptr.h"
#include "platform/core/graphics/canvas.h"

namespace {

// Measures text without a window: a scratch image surface is enough for pango.
TSize MeasureText(const TFont& font, const std::string& text) {
  const CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  TCanvas canvas(surface.get());
  canvas.Font = font;
  // A space stands in for empty text so that the height is still that of a line; the width is set
  // back to 0 below.
  TSize size = canvas.TextExtent(text.empty() ? " " : text);
  if (text.empty()) size.cx = 0;
  return size;
}

}  // namespace

TCoolLabel::TCoolLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBoundsDirect(0, 0, 65, 17);
  SetAutoSize(true);
}

void TCoolLabel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TCoolLabel::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  if (value)
    ExcludeStyle(csOpaque);
  else
    IncludeStyle(csOpaque);
  Invalidate();
}

void TCoolLabel::SetShadowColor(TColor value) {
  if (value == shadow_color_) return;
  shadow_color_ = value;
  Invalidate();
}

void TCoolLabel::SetShadowSize(int value) {
  // Clamped before the comparison, so a value out of range that clamps to the current size changes
  // nothing.
  value = ClampDistance(value);
  if (value == shadow_size_) return;
  shadow_size_ = value;
  AdjustSize();
  Invalidate();
}

void TCoolLabel::SetShadowPos(TShadowPos value) {
  if (value == shadow_pos_) return;
  shadow_pos_ = value;
  // No AdjustSize here: CanAutoSize adds the shadow size to both axes whichever corner is chosen.
  Invalidate();
}

void TCoolLabel::SetCaption(const std::string& caption) {
  TGraphicControl::SetCaption(caption);
  AdjustSize();
}

void TCoolLabel::FontChanged() { AdjustSize(); }

void TCoolLabel::AdjustSize() {
  if (AutoSize() && !IsLoading()) SetBounds(Left(), Top(), Width(), Height());
}

bool TCoolLabel::CanAutoSize(int& newWidth, int& newHeight) {
  const TSize text = MeasureText(Font(), Caption());
  // A text of 40 by 15 with a shadow size of 2 asks for 42 by 17.
  newWidth = text.cx + shadow_size_;
  newHeight = text.cy + shadow_size_;
  return true;
}

void TCoolLabel::Paint(TCanvas& canvas) {
  if (!transparent_) {
    canvas.Brush.Color = Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
  }
  if (Caption().empty()) return;
  canvas.Font = Font();
  canvas.Brush.Style = bsClear;
  const TSize text = canvas.TextExtent(Caption());
  int x = 0;
  // The shadow's share is taken off first. With width 100, shadow 2 and text 40, centring gives x
  // = 29 and right alignment x = 58, where the shifted copy ends at 58 + 2 + 40 = 100.
  const int room = Width() - shadow_size_;
  if (alignment_ == taCenter) x = (room - text.cx) / 2;
  if (alignment_ == taRightJustify) x = room - text.cx;
  const int s = shadow_size_;
  // Offsets of the shadow and of the caption from the text position.
  int sx = 0, sy = 0, tx = 0, ty = 0;
  // On each axis one copy stays at the text position and the other moves by s, so no offset is
  // negative. For spLeftTop the shadow stays put and the caption moves right and down.
  switch (shadow_pos_) {
    case spLeftTop:
      tx = s, ty = s;
      break;
    case spLeftBottom:
      tx = s, sy = s;
      break;
    case spRightTop:
      sx = s, ty = s;
      break;
    case spRightBottom:
      sx = s, sy = s;
      break;
  }
  TFont shadow = Font();
  shadow.Color = shadow_color_;
  canvas.Font = shadow;
  canvas.TextOut(x + sx, sy, Caption());
  canvas.Font = Font();
  canvas.TextOut(x + tx, ty, Caption());
}

/*
 * Paints boxes, outlines, text and graphics through one cairo context, cr_, which is either held
 * by owned_ or lent by the caller. Fills, strokes and text set their source colour just before
 * painting, so pen, brush and font may be changed freely between calls. Painting calls end in
 * Changed, while those that return early for an empty shape do not raise it. TextOut and
 * TextExtent build their layouts the same way, so the measured size is that of the painted box.
 */
#include "platform/core/graphics/canvas.h"

#include <pango/pangocairo.h>

#include "platform/core/exceptions.h"
#include "platform/core/glib_ptr.h"
#include "platform/core/graphics/graphic.h"

void SetCairoColor(cairo_t* cr, TColor color) {
  const TColor rgb = ColorToRGB(color);
  cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

namespace {

// Shapes are drawn on whole pixels, as a device context draws them, so tests and the screen see
// the same pixels.
void Prepare(cairo_t* cr) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }

GObjectPtr<PangoLayout> NewLayout(cairo_t* cr, const TFont& font, const std::string& text) {
  GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
  // Font heights are pixels; a fixed 96 dpi keeps them so whatever the desktop reports.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 96.0);
  // A layout caches what it worked out from its context, so it must be told that the resolution
  // was altered.
  pango_layout_context_changed(layout.get());
  const GOwned<PangoFontDescription, pango_font_description_free> desc(
      NewPangoFontDescription(font));
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

TCanvas::TCanvas(cairo_surface_t* surface) { AttachSurface(surface); }

TCanvas::TCanvas(cairo_t* borrowed) : cr_(borrowed), borrowed_(true) {
  cairo_save(cr_);
  Prepare(cr_);
}

TCanvas::~TCanvas() {
  // Undoes the constructor's cairo_save; an owned context is released by owned_ instead.
  if (borrowed_) cairo_restore(cr_);
}

void TCanvas::AttachSurface(cairo_surface_t* surface) {
  // The new context is checked before it replaces the old one, so a throw leaves the canvas as it
  // was.
  CairoContextPtr cr(cairo_create(surface));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw EInvalidOperation(std::string("Cannot draw on the surface: ") +
                            cairo_status_to_string(cairo_status(cr.get())));
  owned_ = std::move(cr);
  cr_ = owned_.get();
  borrowed_ = false;
  Prepare(cr_);
}

void TCanvas::SetSourceColor(TColor color) { SetCairoColor(cr_, color); }

void TCanvas::Changed() {
  if (OnChange) OnChange();
}

void TCanvas::FillRect(const TRect& r) {
  if (Brush.Style == bsClear || r.IsEmpty()) return;
  SetSourceColor(Brush.Color);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
  cairo_fill(cr_);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1, h = y2 - y1;
  if (w <= 0 || h <= 0) return;
  if (Brush.Style != bsClear) {
    SetSourceColor(Brush.Color);
    // Without an outline the fill stops one pixel short of the right and bottom edges, where
    // the outline's last pixels would have been.
    const int inset = Pen.Style == psClear ? 1 : 0;
    // For (0, 0, 10, 10) the fill is 10 x 10 with an outline and 9 x 9 without.
    cairo_rectangle(cr_, x1, y1, w - inset, h - inset);
    cairo_fill(cr_);
  }
  if (Pen.Style != psClear) {
    const double pw = Pen.Width > 0 ? Pen.Width : 1;
    SetSourceColor(Pen.Color);
    cairo_set_line_width(cr_, pw);
    if (Pen.Style == psDash) {
      const double dash[] = {18, 6};
      cairo_set_dash(cr_, dash, 2, 0);
    } else if (Pen.Style == psDot) {
      const double dot[] = {3, 3};
      cairo_set_dash(cr_, dot, 2, 0);
    }
    // cairo centres a stroke on its path, so the path is moved in by half the pen width. For a 10
    // x 10 rectangle and a pen of 1 it starts at 0.5 and is 9 long, and the ink covers 0 to 10
    // exactly.
    cairo_rectangle(cr_, x1 + pw / 2, y1 + pw / 2, w - pw, h - pw);
    cairo_stroke(cr_);
    // The dash pattern stays in the context, so without this the next solid outline would be
    // dashed too.
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (graphic.Empty() || rect.IsEmpty()) return;
  graphic.Draw(*this, rect);
  Changed();
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  auto layout = NewLayout(cr_, Font, text);
  if (Brush.Style != bsClear) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    SetSourceColor(Brush.Color);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  SetSourceColor(Font.Color);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout.get());
  // Drops the current point left by the text, so that it cannot join a later path.
  cairo_new_path(cr_);
  Changed();
}

TSize TCanvas::TextExtent(const std::string& text) {
  auto layout = NewLayout(cr_, Font, text);
  TSize size;
  pango_layout_get_pixel_size(layout.get(), &size.cx, &size.cy);
  return size;
}

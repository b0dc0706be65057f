/*
 * Ties a picture to a windowless control. Notifications from the picture and new flag values meet
 * in PictureChanged, which settles size, transparency, opacity and palette before it asks for a
 * repaint; progress of a load goes through PictureProgress. Paint computes the destination and
 * leaves the drawing to PaintPicture. While it runs, drawing_ is true and a reported change skips
 * the invalidation.
 */
#include "platform/core/picture_control.h"

#include <cstdint>
#include <exception>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/palette_check.h"
#include "platform/core/placement.h"

TPictureControl::TPictureControl(TComponent* owner)
    : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  IncludeStyle(csReplicatable | csPannable);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  picture_->OnProgress = [this](TObject* sender, TProgressStage stage, int percent, bool redraw,
                                const TRect& rect, const std::string& message) {
    PictureProgress(sender, stage, percent, redraw, rect, message);
  };
  SetBounds(Left(), Top(), 105, 105);
}

TPictureControl::~TPictureControl() {
  // A graphic change during destruction must not reach a half-destroyed control.
  picture_->OnChange = nullptr;
  picture_->OnProgress = nullptr;
}

// Takes the member by reference so the setters share one comparison. The value is stored before
// the follow-up, which reads the member again.
void TPictureControl::SetFlag(bool& flag, bool value) {
  if (value == flag) return;
  flag = value;
  PictureChanged();
}

// Computed from the current sizes on every call, so there is no stored rectangle to keep in step
// with a resize.
TRect TPictureControl::DestRect() const {
  return PictureDestRect(picture_->Width(), picture_->Height(), ClientWidth(), ClientHeight(),
                         stretch_, proportional_, center_);
}

void TPictureControl::PictureChanged() {
  // Done before anything else because DestRect and the coverage test depend on the size set here.
  if (ResizesToPicture(AutoSize(), picture_->Width(), picture_->Height()))
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  if (TGraphic* graphic = picture_->Graphic()) {
    const TGraphicKind kind = graphic->Kind();
    // If this alters the graphic, its report runs PictureChanged once more inside this call; there
    // the values agree and the nesting ends.
    if (kind != TGraphicKind::Metafile && kind != TGraphicKind::Icon)
      graphic->SetTransparent(transparent_);
    if (PictureCoversControl(true, graphic->Transparent(), DestRect(), Width(), Height()))
      IncludeStyle(csOpaque);
    else
      ExcludeStyle(csOpaque);
    // Asked outside a paint as well, since the request is due either way; the immediate Update
    // follows only while painting.
    if (QueryPictureControlPalette(*this, graphic, drawing_) && drawing_) Update();
  } else {
    ExcludeStyle(csOpaque);
  }
  if (!drawing_) Invalidate();
}

void TPictureControl::PictureProgress(TObject* sender, TProgressStage stage, int percentDone,
                                      bool redrawNow, const TRect& rect,
                                      const std::string& message) {
  if (incremental_display_ && redrawNow) {
    // Painting at once is a repaint now: the core paints controls only inside the window's paint.
    if (!QueryPictureControlPalette(*this, picture_->Graphic(), drawing_)) Invalidate();
    // Runs in both cases: after Invalidate, or after a palette request that took its place.
    Update();
  }
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, rect, message);
}

bool TPictureControl::CanAutoSize(int& newWidth, int& newHeight) {
  return ProposePictureSize(IsDesigning(), picture_->Width(), picture_->Height(), Align(), newWidth,
                            newHeight);
}

TCanvas& TPictureControl::Canvas() {
  if (!picture_->Graphic()) {
    TBitmap bitmap(Width(), Height());
    // The local bitmap is cloned, so it may go out of scope while the returned canvas stays tied
    // to the picture's own copy.
    picture_->SetGraphic(&bitmap);
  }
  if (TBitmap* bitmap = picture_->Bitmap()) return bitmap->Canvas();
  throw EInvalidOperation("Can only modify an image if it contains a bitmap");
}

void TPictureControl::Paint(TCanvas& canvas) {
  if (IsDesigning()) {
    canvas.Pen.Style = psDash;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, Width(), Height());
  }
  // Remembers the entry value, so a nested paint returns the flag to true and the outermost one to
  // false.
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{drawing_, drawing_};
  drawing_ = true;
  PaintPicture(canvas, DestRect());
}

void TPictureControl::PaintPicture(TCanvas& canvas, const TRect& dest) const {
  const TGraphic* graphic = picture_->Graphic();
  if (!graphic) return;
  // The buffer is needed only on glass with a graphic that has no alpha of its own; an empty
  // destination has nothing to buffer.
  if (!PaintingOnGlass() || graphic->SupportsPartialTransparency() || dest.IsEmpty()) {
    canvas.StretchDraw(dest, *graphic);
    return;
  }
  // The buffer starts at its own origin and is shifted when copied: a destination of 100 x 50 at
  // 20, 10 is drawn at 0, 0 and placed at 20, 10.
  CairoSurfacePtr buffer = NewImageSurface(dest.Width(), dest.Height());
  std::exception_ptr failure;
  try {
    TCanvas buffered(buffer.get());
    buffered.StretchDraw({0, 0, dest.Width(), dest.Height()}, *graphic);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // Opaque over the whole destination, so the glass never shows through the picture.
    cairo_surface_flush(buffer.get());
    unsigned char* data = cairo_image_surface_get_data(buffer.get());
    const int stride = cairo_image_surface_get_stride(buffer.get());
    for (int y = 0; y < dest.Height(); ++y) {
      // Steps by the stride in bytes, which can be larger than the width times 4.
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < dest.Width(); ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(buffer.get());
  }
  // The buffer is copied on every path, as far as it was drawn; a drawing error then goes on.
  cairo_t* cr = canvas.Handle();
  cairo_save(cr);
  // Replaces what lies beneath instead of blending, so the alpha set above arrives unchanged; the
  // save and restore keep the operator from later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer.get(), dest.Left, dest.Top);
  cairo_rectangle(cr, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_fill(cr);
  cairo_restore(cr);
  // Thrown on only after cairo_restore, so the caller's canvas gets its state back even when
  // drawing failed.
  if (failure) std::rethrow_exception(failure);
}

/*
 * Runs a control that shows one picture. Changes of the picture and of the settings meet in
 * PictureChanged, and painting draws into a freshly computed destination; both pass the control,
 * picture and settings to free functions that do the work. The drawing_ flag links the two paths:
 * it is true during a paint, and a change reported in that time does not invalidate the control
 * again.
 */
#include "platform/core/image.h"

#include <exception>

#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/palette_check.h"
#include "platform/core/placement.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  IncludeStyle(csReplicatable | csPannable);
  picture_->OnChange = [this](TObject* sender) { PictureChanged(sender); };
  picture_->OnProgress = [this](TObject* sender, TProgressStage stage, int percent, bool redraw,
                                const TRect& rect, const std::string& message) {
    PictureProgress(sender, stage, percent, redraw, rect, message);
  };
  SetBounds(Left(), Top(), 105, 105);
}

TImage::~TImage() {
  // A graphic change during destruction must not reach a half-destroyed control.
  picture_->OnChange = nullptr;
  picture_->OnProgress = nullptr;
}

// A new value takes the same route as a picture change because it can move the destination; an
// equal one costs no repaint.
void TImage::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  PictureChanged(this);
}

void TImage::SetStretch(bool value) {
  if (value == stretch_) return;
  stretch_ = value;
  PictureChanged(this);
}

void TImage::SetProportional(bool value) {
  if (value == proportional_) return;
  proportional_ = value;
  PictureChanged(this);
}

// The value reaches the graphic in FollowPictureChange, which hands it on unless the graphic is a
// metafile or an icon.
void TImage::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  PictureChanged(this);
}

TRect TImage::DestRect() const {
  return PictureControlDestRect(*this, *picture_, {stretch_, proportional_, center_, transparent_});
}

// The follow-up gets drawing_ by value and only reads it; Paint hands it over by reference so that
// it can be set.
void TImage::PictureChanged(TObject*) {
  FollowPictureChange(*this, *picture_, {stretch_, proportional_, center_, transparent_}, drawing_);
}

void TImage::PictureProgress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                             const TRect& rect, const std::string& message) {
  if (incremental_display_ && redrawNow) RedrawWhileLoading(*this, *picture_, drawing_);
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, rect, message);
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
  return ProposePictureSize(IsDesigning(), picture_->Width(), picture_->Height(), Align(), newWidth,
                            newHeight);
}

TCanvas& TImage::Canvas() { return PictureControlCanvas(*this, *picture_); }

void TImage::Paint(TCanvas& canvas) {
  PaintPictureControl(*this, canvas, *picture_, DestRect(), drawing_);
}

// Measures against the client area, with an empty picture counting as 0 by 0. The transparent flag
// plays no part in the placement.
TRect PictureControlDestRect(const TControl& control, const TPicture& picture,
                             const TPictureFlags& flags) {
  return PictureDestRect(picture.Width(), picture.Height(), control.ClientWidth(),
                         control.ClientHeight(), flags.stretch, flags.proportional, flags.center);
}

// Sizing comes first because the coverage test below uses the control's resulting size and
// destination.
void FollowPictureChange(TControl& control, const TPicture& picture, const TPictureFlags& flags,
                         bool drawing) {
  if (ResizesToPicture(control.AutoSize(), picture.Width(), picture.Height()))
    control.SetBounds(control.Left(), control.Top(), picture.Width(), picture.Height());
  if (TGraphic* graphic = picture.Graphic()) {
    const TGraphicKind kind = graphic->Kind();
    // A new value makes the graphic report a change, which comes back here through the picture and
    // its control. The nested call finds the values equal, so it goes no deeper.
    if (kind != TGraphicKind::Metafile && kind != TGraphicKind::Icon)
      graphic->SetTransparent(flags.transparent);
    // Transparency is read back from the graphic, since a metafile or an icon keeps its own value
    // whatever the flags say.
    if (PictureCoversControl(true, graphic->Transparent(),
                             PictureControlDestRect(control, picture, flags), control.Width(),
                             control.Height()))
      control.IncludeStyle(csOpaque);
    else
      control.ExcludeStyle(csOpaque);
    // The palette check stands first so that it also runs outside a paint; only Update depends on
    // drawing.
    if (QueryPictureControlPalette(control, graphic, drawing) && drawing) control.Update();
  } else {
    control.ExcludeStyle(csOpaque);
  }
  // Invalidating during a paint could request another paint for a change that the drawing itself
  // caused.
  if (!drawing) control.Invalidate();
}

void RedrawWhileLoading(TControl& control, const TPicture& picture, bool drawing) {
  // Painting at once is a repaint now: the core paints controls only inside the window's paint.
  if (!QueryPictureControlPalette(control, picture.Graphic(), drawing)) control.Invalidate();
  control.Update();
}

void PaintPictureControl(TControl& control, TCanvas& canvas, const TPicture& picture,
                         const TRect& dest, bool& drawing) {
  if (control.IsDesigning()) {
    canvas.Pen.Style = psDash;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, control.Width(), control.Height());
  }
  // Puts back the value found on entry instead of false, so a paint nested in another leaves the
  // outer one still marked.
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{drawing, drawing};
  drawing = true;
  PaintPicture(control, canvas, picture, dest);
}

TCanvas& PictureControlCanvas(TControl& control, TPicture& picture) {
  if (!picture.Graphic()) {
    TBitmap bitmap(control.Width(), control.Height());
    // The picture stores a clone, so the canvas returned below belongs to the picture's own bitmap
    // and not to this local one. The call also reports a change before the canvas is handed out.
    picture.SetGraphic(&bitmap);
  }
  if (TBitmap* bitmap = picture.Bitmap()) return bitmap->Canvas();
  throw EInvalidOperation("Can only modify an image if it contains a bitmap");
}

void PaintPicture(TControl& control, TCanvas& canvas, const TPicture& picture, const TRect& dest) {
  const TGraphic* graphic = picture.Graphic();
  if (!graphic) return;
  // An empty destination takes the direct way too, so no buffer without area is requested.
  if (!control.PaintingOnGlass() || graphic->SupportsPartialTransparency() || dest.IsEmpty()) {
    canvas.StretchDraw(dest, *graphic);
    return;
  }
  CairoSurfacePtr buffer = NewImageSurface(dest.Width(), dest.Height());
  std::exception_ptr failure;
  try {
    // This canvas ends with the block, before the pixels are edited directly.
    TCanvas buffered(buffer.get());
    buffered.StretchDraw({0, 0, dest.Width(), dest.Height()}, *graphic);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // Opaque over the whole destination, so the glass never shows through the picture.
    cairo_surface_flush(buffer.get());
    // Direct pixel access in cairo needs the flush before it and the mark_dirty after it, or cairo
    // may work with outdated contents.
    unsigned char* data = cairo_image_surface_get_data(buffer.get());
    const int stride = cairo_image_surface_get_stride(buffer.get());
    for (int y = 0; y < dest.Height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      // Only the top byte, the alpha, is filled: 0x00336699 becomes 0xFF336699.
      for (int x = 0; x < dest.Width(); ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(buffer.get());
  }
  // The buffer is copied on every path, as far as it was drawn; a drawing error then goes on.
  cairo_t* cr = canvas.Handle();
  cairo_save(cr);
  // SOURCE replaces the pixels on the canvas, alpha included, where the default operator would
  // blend over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer.get(), dest.Left, dest.Top);
  cairo_rectangle(cr, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_fill(cr);
  cairo_restore(cr);
  if (failure) std::rethrow_exception(failure);
}

// The image control: a windowless control that shows one picture, placed by the picture placement
// rules, and that can size itself to the picture and tell its parent when it covers itself.
#pragma once

#include <memory>

#include "platform/core/control.h"
#include "platform/core/graphics/picture.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture& Picture() { return *picture_; }
  const TPicture& Picture() const { return *picture_; }
  // Copies the picture in; the copy reports the change like any other.
  void SetPicture(const TPicture& picture) { picture_->Assign(picture); }

  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  // Passed on to the picture's graphic (not to a metafile or an icon, which keep their own).
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Repaint while a picture loads progressively.
  bool IncrementalDisplay() const { return incremental_display_; }
  void SetIncrementalDisplay(bool value) { incremental_display_ = value; }

  // Called while a picture loads progressively, after the control's own handling.
  TProgressEvent OnProgress;

  // The drawing surface of the picture's bitmap. An empty picture first gets a bitmap of the
  // control's size; a picture of another kind is an EInvalidOperation.
  TCanvas& Canvas();

  // Where the picture is drawn now, in client coordinates.
  TRect DestRect() const;
  // True while the control is painting.
  bool Drawing() const { return drawing_; }

  void Paint(TCanvas& canvas) override;

 protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  // Follows up a change of the picture or of a placement setting: size, transparency, opacity,
  // palette, repaint.
  virtual void PictureChanged(TObject* sender);
  virtual void PictureProgress(TObject* sender, TProgressStage stage, int percentDone,
                               bool redrawNow, const TRect& rect, const std::string& message);

 private:
  std::unique_ptr<TPicture> picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
  bool incremental_display_ = false;
  bool drawing_ = false;
};

// Paints picture into dest as a picture control does: directly, or, on a glass frame area with a
// graphic that carries no alpha of its own, through a buffer whose destination pixels are made
// opaque so the glass does not show through.
void PaintPicture(TControl& control, TCanvas& canvas, const TPicture& picture, const TRect& dest);

// A picture control's placement flags and the transparency it passes on to its graphic.
struct TPictureFlags {
  bool stretch = false;
  bool proportional = false;
  bool center = false;
  bool transparent = false;
};

// Where a picture control draws its picture, by the placement rules.
TRect PictureControlDestRect(const TControl& control, const TPicture& picture,
                             const TPictureFlags& flags);

// A picture control's follow-up to a change of its picture or of one of its flags: size on
// picture change, transparency passed on (not to a metafile or an icon), opacity, the palette
// check, and a repaint unless the control is painting at that moment.
void FollowPictureChange(TControl& control, const TPicture& picture, const TPictureFlags& flags,
                         bool drawing);

// A picture control's redraw while its picture loads progressively.
void RedrawWhileLoading(TControl& control, const TPicture& picture, bool drawing);

// The painting of a picture control: the designer's dashed outline, then the picture into dest,
// with `drawing` set for the time of it (restored also when drawing throws).
void PaintPictureControl(TControl& control, TCanvas& canvas, const TPicture& picture,
                         const TRect& dest, bool& drawing);

// The drawing surface of a picture control's bitmap: an empty picture first gets a bitmap of the
// control's size; a picture holding something else than a bitmap raises EInvalidOperation.
TCanvas& PictureControlCanvas(TControl& control, TPicture& picture);

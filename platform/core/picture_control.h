// The base of the controls that show one picture: a windowless control whose picture is placed by
// the picture placement rules, that can size itself to the picture, tells its parent when it
// covers itself, passes its transparency on to the graphic and repaints while a picture loads.
#pragma once

#include <memory>
#include <string>

#include "platform/core/control.h"
#include "platform/core/graphics/picture.h"

class TPictureControl : public TGraphicControl {
 public:
  // Starts 105 x 105 with an empty picture whose change and progress notifications come here.
  explicit TPictureControl(TComponent* owner);
  ~TPictureControl() override;

  TPicture& Picture() { return *picture_; }
  const TPicture& Picture() const { return *picture_; }
  // Copies the picture in; the copy reports the change like any other.
  void SetPicture(const TPicture& picture) { picture_->Assign(picture); }

  // The placement flags and the graphic's transparency; a new value follows up like a picture
  // change, an equal one does nothing.
  bool Center() const { return center_; }
  void SetCenter(bool value) { SetFlag(center_, value); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { SetFlag(stretch_, value); }
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value) { SetFlag(proportional_, value); }
  // Passed on to the picture's graphic (not to a metafile or an icon, which keep their own).
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { SetFlag(transparent_, value); }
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

  // The designer's dashed outline, then the picture into DestRect, with Drawing set for the time
  // of it (restored also when drawing throws).
  void Paint(TCanvas& canvas) override;

 protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  // Follows up a change of the picture or of a placement setting: size on picture change,
  // transparency passed on, opacity, the palette check, and a repaint unless the control is
  // painting at that moment.
  void PictureChanged();
  // The redraw while a picture loads progressively, then OnProgress.
  void PictureProgress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                       const TRect& rect, const std::string& message);

 private:
  void SetFlag(bool& flag, bool value);
  // Draws the picture into dest: directly, or, on a glass frame area with a graphic that carries
  // no alpha of its own, through a buffer whose destination pixels are made opaque so the glass
  // does not show through.
  void PaintPicture(TCanvas& canvas, const TRect& dest) const;

  std::unique_ptr<TPicture> picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
  bool incremental_display_ = false;
  bool drawing_ = false;
};

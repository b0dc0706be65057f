/*
 * Keeps one graphic and passes its changes on to the owner. Whatever fills the picture ends in
 * Hold, which swaps the graphic and its name, connects the change callback and reports once. The
 * loaders read into a fresh bitmap first, so an exception while reading leaves the held graphic
 * and name as they were.
 */
#include "platform/core/graphics/picture.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/escape_controls.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/bitmap.h"

namespace {

// Lowers ASCII letters only, whatever the locale, so ".BMP" matches ".bmp". A path without an
// extension gives an empty string, which LoadFromFile refuses.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
  });
  return ext;
}

}  // namespace

TPicture::~TPicture() {
  // The graphic must not call back into a picture that is going away.
  if (graphic_) graphic_->OnChange = nullptr;
}

TBitmap* TPicture::Bitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()); }

// The callback captures this picture, so it is taken off the old graphic before that one is let
// go. Name and graphic are both in place before Changed runs. A caller that gives no name clears
// the old one.
void TPicture::Hold(std::unique_ptr<TGraphic> graphic, std::string sourceName) {
  source_name_ = std::move(sourceName);
  if (graphic_) graphic_->OnChange = nullptr;
  graphic_ = std::move(graphic);
  if (graphic_) graphic_->OnChange = [this] { Changed(); };
  Changed();
}

// The clone is made before Hold releases the old graphic, so passing the picture's own graphic
// works.
void TPicture::SetGraphic(const TGraphic* graphic) { Hold(graphic ? graphic->Clone() : nullptr); }

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { Hold(std::move(graphic)); }

void TPicture::LoadFromFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext != ".bmp") {
    // The message shows the extension as the path spells it, not the lowered form.
    const std::string shown = std::filesystem::path(path).extension().string();
    throw EInvalidGraphic("Unknown picture file extension (" + EscapeControls(shown) + ")");
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromFile(path);
  Hold(std::move(bitmap));
}

void TPicture::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromMemory(bytes, name);
  // Named before the change is reported, so the owner's handling already sees the name.
  Hold(std::move(bitmap), name);
}

void TPicture::Assign(const TPicture& source) {
  // Assigning a picture to itself does nothing and reports no change.
  if (&source == this) return;
  Hold(source.graphic_ ? source.graphic_->Clone() : nullptr, source.source_name_);
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::Progress(TProgressStage stage, int percentDone, bool redrawNow, const TRect& rect,
                        const std::string& message) {
  if (OnProgress) OnProgress(this, stage, percentDone, redrawNow, rect, message);
}

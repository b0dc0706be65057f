// The base of every drawable image a picture can hold. A graphic knows its size, whether it draws
// transparently, its palette as its file stored it, and how to draw itself scaled into a
// rectangle of a canvas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/types.h"

class TCanvas;

enum class TGraphicKind { Bitmap, Metafile, Icon };

struct TPaletteEntry {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual TGraphicKind Kind() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  bool Transparent() const { return transparent_; }
  // A change is a change of the graphic and is reported to its holder.
  void SetTransparent(bool value);

  // The colour table as read, entry count included; empty when the graphic has none.
  const std::vector<TPaletteEntry>& Palette() const { return palette_; }
  bool HasPalette() const { return !palette_.empty(); }
  // Set when the palette was replaced, until somebody has realised it and clears the flag.
  bool PaletteModified() const { return palette_modified_; }
  void SetPaletteModified(bool value) { palette_modified_ = value; }

  // Whether the graphic carries alpha of its own, so that drawing it needs no forced opacity.
  virtual bool SupportsPartialTransparency() const { return false; }

  // Draws the whole graphic scaled into rect; an empty graphic draws nothing.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
  // A deep copy of the same kind.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // Becomes a copy of source; throws EInvalidGraphic when source is of a kind this one cannot hold.
  virtual void Assign(const TGraphic& source) = 0;

  // Set by the graphic's holder (a picture) to hear of every change of the graphic.
  std::function<void()> OnChange;

 protected:
  TGraphic() = default;
  void Changed();
  void SetPalette(std::vector<TPaletteEntry> palette);
  // Copies the base's state (transparency, palette and its flag) without reporting a change.
  void CopyBaseFrom(const TGraphic& source);

 private:
  bool transparent_ = false;
  std::vector<TPaletteEntry> palette_;
  bool palette_modified_ = false;
};

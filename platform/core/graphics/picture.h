// A holder of at most one graphic. It owns the graphic, reports every change of it to the owner
// through OnChange, passes progress of a progressive load on through OnProgress, loads files by
// their extension and copies on assignment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/core/component.h"
#include "platform/core/graphics/graphic.h"
#include "platform/core/types.h"

class TBitmap;

enum TProgressStage { psStarting, psRunning, psEnding };

using TProgressEvent =
    std::function<void(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                       const TRect& rect, const std::string& message)>;

class TPicture : public TObject {
 public:
  TPicture() = default;
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The graphic, or nullptr while the picture is empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  // The graphic when it is a bitmap, otherwise nullptr.
  TBitmap* Bitmap() const;
  // Holds a copy of the graphic (nothing for nullptr) and reports the change.
  void SetGraphic(const TGraphic* graphic);
  // Takes the graphic over and reports the change.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);

  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // Reads a file of a kind its extension names (".bmp", in any case). The new graphic replaces
  // the old one only when it has been read completely; on any failure the picture keeps what it
  // had and reports nothing. An extension it does not know is an EInvalidGraphic naming it.
  void LoadFromFile(const std::string& path);
  // Reads a BMP held in memory (a picture built into the program); name is used in errors.
  void LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& name);

  // Becomes a copy of source and reports the change.
  void Assign(const TPicture& source);

  // The name the graphic was read from memory under (an embedded file, as a window description
  // names it), so a writer can name it again; empty once any other graphic replaced it.
  const std::string& SourceName() const { return source_name_; }

  // Slots the owner sets; each may be replaced or cleared at any time.
  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Raised by a graphic that loads progressively; passes the progress to OnProgress.
  void Progress(TProgressStage stage, int percentDone, bool redrawNow, const TRect& rect,
                const std::string& message);

 private:
  void Hold(std::unique_ptr<TGraphic> graphic, std::string sourceName = {});
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
  std::string source_name_;
};

#include "reader/webkit/manual_media.h"

#include "reader/webkit/page_scripts.h"
#include "reader/webkit/world_script.h"

namespace {

// The script is scripts/manual_media.js: it gives the manual's audio and video their files.
constexpr char kWorld[] = "manual-viewer-media";

}  // namespace

void AttachManualMedia(WebKitWebView* view) {
  AddWorldScript(view, PageScript(page_script::kManualMedia).data(), kWorld);
}

#include "reader/webkit/manual_media.h"

#include "reader/webkit/page_scripts.h"
#include "reader/webkit/world_script.h"

// The script is scripts/manual_media.js: it gives the manual's audio and video their files.
void AttachManualMedia(WebKitWebView* view) {
  AddWorldScript(view, PageScript(page_script::kManualMedia).data());
}

// The viewer's own texts in the reader's language, through gettext's message catalogues. The
// texts the window description and the program's own boxes carry are the vendor's and are not
// passed through here.
#pragma once

#include <libintl.h>

#ifndef MV_TEXT_DOMAIN
#define MV_TEXT_DOMAIN "manual-viewer"
#endif

// A text the viewer shows, in the reader's language when a catalogue has it.
inline const char* Tr(const char* text) { return dgettext(MV_TEXT_DOMAIN, text); }

// A text that names a count, in the plural form the reader's language uses for `count`.
inline const char* TrN(const char* one, const char* many, unsigned long count) {
  return dngettext(MV_TEXT_DOMAIN, one, many, count);
}

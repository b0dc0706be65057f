// The language of the viewer's own pages (search results, the origin's messages): that of the
// catalogue their texts come from, so that a page is never marked Persian while it speaks English.
#pragma once

#include <string>

struct PageLanguage {
  std::string lang;  // A BCP 47 tag for the html element's lang, "en" without a catalogue.
  std::string dir;   // "rtl" or "ltr", by the language's script.
};

// The language the viewer's texts are shown in now: the one its catalogue's header names.
PageLanguage ViewerPageLanguage();

// The attributes that open a page's html element: ` lang="fa" dir="rtl"`.
std::string PageLanguageAttributes();

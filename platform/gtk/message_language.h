// The language of the viewer's own texts: the locale the environment names (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as gettext reads them) and the folder the program's catalogues are in.
#pragma once

#include <string>

// Where the catalogues of a program at `executable` are: the "locale" folder beside it when
// there is one (the build tree, a bundle copied by hand), else `installed` taken from the
// executable's folder (the installed bundle's share/locale). Empty for an empty `executable`.
std::string CatalogueFolderFor(const std::string& executable, const std::string& installed);

// Sets the locale from the environment and binds `domain`, the default domain, to the program's
// catalogues, in UTF-8. A locale the C library does not have falls back to C.UTF-8, English,
// without a word, in the browser's helper processes too; GTK is told not to set the locale again
// (and warn about it). Call before gtk_init and before any text is translated.
void SetUpMessageLanguage(const char* domain, const std::string& installed_from_bundle);

// What a page's elements mean for the text a reader sees: which never show, which begin a line,
// which keep their line breaks, which are headings, navigation or hidden, and the marks
// documentation tools put beside headings. Plain rules on an element's name and the name/value
// list of attributes libxml2 gives with a start tag.
#pragma once

#include <libxml/xmlstring.h>

#include <string_view>

namespace search {

// What never shows: code, style, inert templates, and what a browser shows only when it cannot
// run scripts, frames or plug-ins (it can run them, or the pane never loads them).
bool IsNeverShown(std::string_view name);

// Elements that begin a new line of text: the browser's find does not match across them.
bool IsBlock(std::string_view name);

bool KeepsLineBreaks(std::string_view name);

// 1 to 6 for h1 to h6, else 0.
int HeadingLevel(std::string_view name);

// The value of attribute `name` in a start tag's name/value list, or nullptr; a present
// attribute without a value gives "".
const char* Attribute(const xmlChar** attributes, std::string_view name);

// Whether a role attribute's list of roles names `role` (ARIA takes the list in any case).
bool HasRole(const xmlChar** attributes, std::string_view role);

// Navigation: the theme's menus, sidebars and breadcrumbs, the same on every page.
bool IsNavigation(std::string_view name, const xmlChar** attributes);

// An element whose content the reader never sees: what never shows, navigation, a closed dialog,
// and what the page hides itself (the `hidden` attribute, aria-hidden="true", an inline
// "display: none" or "visibility: hidden").
bool IsHidden(std::string_view name, const xmlChar** attributes);

// Whether the value of attribute `name` in a start tag as written (`tag`, from "<" on) holds a
// numeric character reference to a control character (C0, DEL, C1) or to nothing (&#0;).
bool ValueRefersToControl(std::string_view tag, std::string_view name);

// The marks documentation tools put beside a heading as a link to it ("¶" from Sphinx and MkDocs,
// "#", "§", a link or an anchor symbol), blanks around them allowed.
bool IsHeaderMark(std::string_view text);

// `text` without header marks at either end, nor the blanks beside them.
std::string_view WithoutHeaderMarks(std::string_view text);

}  // namespace search

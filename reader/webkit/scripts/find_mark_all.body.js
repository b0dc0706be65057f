// Marks every match of the find bar's text (arguments: text, matchCase, limit) as a highlight of
// the bar's own, which the bar's style sheet draws with dark text: WebKit draws the matches
// yellow in the page's own text colour, which a dark page makes light and unreadable. The page's
// own find walks the matches with WebKit's matching rules, those of the yellow marks; the
// selection (the current match) and the scroll position are put back after. An empty text takes
// the marks away. Returns how many were marked.
if (typeof CSS === "undefined" || !CSS.highlights || typeof Highlight === "undefined") return 0;
CSS.highlights.delete("manual-viewer-find");
if (!text) return 0;
var selection = getSelection();
var kept = selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null;
var x = scrollX, y = scrollY;
selection.removeAllRanges();
var marks = new Highlight();
while (marks.size < limit && find(text, matchCase != 0, false, false, false, false, false))
  marks.add(selection.getRangeAt(0).cloneRange());
selection.removeAllRanges();
if (kept) selection.addRange(kept);
scrollTo(x, y);
CSS.highlights.set("manual-viewer-find", marks);
return marks.size;

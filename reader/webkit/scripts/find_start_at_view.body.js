// The find bar's first search after opening (argument: fromStart): puts the caret at the top of
// what is shown, so that a new search starts there, unless the selection (the last match, say) is
// in sight already. From the page's start instead when the bar is to show the page's first match
// (a result followed to its page): its first match, whatever a search before selected.
var selection = getSelection();
if (fromStart != 0) {
  selection.removeAllRanges();
  selection.collapse(document.body || document.documentElement, 0);
  return true;
}
if (selection.rangeCount) {
  var box = selection.getRangeAt(0).getBoundingClientRect();
  if ((box.width || box.height) && box.bottom > 0 && box.top < innerHeight) return true;
}
var caret = document.caretRangeFromPoint(innerWidth / 2, 1);
selection.removeAllRanges();
if (caret) selection.addRange(caret);
return true;

// The find bar's first search after opening: puts the caret at the top of what is shown, so that a
// new search starts there, unless the selection (the last match, say) is in sight already.
var selection = getSelection();
if (selection.rangeCount) {
  var box = selection.getRangeAt(0).getBoundingClientRect();
  if ((box.width || box.height) && box.bottom > 0 && box.top < innerHeight) return true;
}
var caret = document.caretRangeFromPoint(innerWidth / 2, 1);
selection.removeAllRanges();
if (caret) selection.addRange(caret);
return true;

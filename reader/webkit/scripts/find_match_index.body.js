// The place of the selected match among all (arguments: text, matchCase, limit): WebKit's find
// controller tells the count but not the place. The page's own find walks the matches from the
// start with the same matching rules until it reaches the selected one; the selection and the
// scroll position are put back after. 0 when the place cannot be told.
var selection = getSelection();
if (!selection.rangeCount) return 0;
var current = selection.getRangeAt(0).cloneRange();
var x = scrollX, y = scrollY;
selection.removeAllRanges();
var index = 0, reached = false;
while (index < limit && find(text, matchCase != 0, false, false, false, false, false)) {
  ++index;
  if (selection.getRangeAt(0).compareBoundaryPoints(Range.START_TO_START, current) >= 0) {
    reached = true;
    break;
  }
}
selection.removeAllRanges();
selection.addRange(current);
scrollTo(x, y);
return reached ? index : 0;

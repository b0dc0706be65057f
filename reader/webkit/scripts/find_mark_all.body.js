// Marks every match of the find bar's text (arguments: text, matchCase, limit) as a highlight of
// the bar's own, which the bar's style sheet draws with dark text: WebKit draws the matches
// yellow in the page's own text colour, which a dark page makes light and unreadable. The page's
// shown text is searched here without moving the selection, which WebKit draws as the current
// match. An empty text takes the marks away. Returns how many were marked.
if (typeof CSS === "undefined" || !CSS.highlights || typeof Highlight === "undefined") return 0;
CSS.highlights.delete("manual-viewer-find");
if (!text || !document.body) return 0;
// Letter by letter, so that the folded text's places stay the page's.
function fold(s) {
  if (matchCase != 0) return s;
  var out = "";
  for (var i = 0; i < s.length; ++i) {
    var lower = s[i].toLowerCase();
    out += lower.length == 1 ? lower : s[i];
  }
  return out;
}
var nodes = [], starts = [], shown = "";
var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
  acceptNode: function (node) {
    var parent = node.parentElement;
    if (!parent || parent.closest("script,style,noscript,template,textarea,select"))
      return NodeFilter.FILTER_REJECT;
    return NodeFilter.FILTER_ACCEPT;
  }
});
for (var node = walker.nextNode(); node; node = walker.nextNode()) {
  nodes.push(node);
  starts.push(shown.length);
  shown += fold(node.data);
}
// The text node and offset of a place in `shown`.
function place(at, end) {
  var lo = 0, hi = nodes.length - 1;
  while (lo < hi) {
    var mid = (lo + hi + 1) >> 1;
    if (starts[mid] < at || (!end && starts[mid] == at)) lo = mid; else hi = mid - 1;
  }
  return [nodes[lo], at - starts[lo]];
}
var needle = fold(text), marks = new Highlight(), found = 0;
for (var at = shown.indexOf(needle); at >= 0 && found < limit;
     at = shown.indexOf(needle, at + needle.length)) {
  var from = place(at, false), to = place(at + needle.length, true);
  var range = document.createRange();
  range.setStart(from[0], from[1]);
  range.setEnd(to[0], to[1]);
  if (!range.getClientRects().length) continue;  // hidden
  ++found;
  marks.add(range);
}
CSS.highlights.set("manual-viewer-find", marks);
return found;

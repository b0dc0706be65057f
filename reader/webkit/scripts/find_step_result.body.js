// On the results page the find bar moves through the results (argument: forward): the link of
// the next (or previous) result gets the page's focus, so that Enter follows it once the bar has
// closed, and the selection, which shows it in the current match's colour. Returns the result's
// number in the list, 0 for a page without results.
var links = [];
for (var item of document.querySelectorAll("ol > li")) {
  var link = item.querySelector("a[href]");
  if (link) links.push(link);
}
if (!links.length) return 0;
var selection = getSelection();
var at = links.indexOf(document.activeElement);
if (at < 0 && selection.rangeCount) {
  var node = selection.getRangeAt(0).startContainer;
  at = links.findIndex(function (l) { return l.contains(node); });
}
if (at < 0) at = forward ? 0 : links.length - 1;
else at = (at + (forward ? 1 : links.length - 1)) % links.length;
var chosen = links[at];
chosen.focus({preventScroll: true});
chosen.scrollIntoView({block: "nearest"});
selection.selectAllChildren(chosen);
var item = chosen.closest("li"), list = item.parentElement;
return item.value > 0 ? item.value
                      : (list.start || 1) + Array.prototype.indexOf.call(list.children, item);

// The reader's links to local files, handed to the desktop (file_links.cpp): only clicks the
// reader made (isTrusted), with the first or the middle button, on a link of the file scheme. The
// link's own navigation, which WebKit would drop, is cancelled.
(function () {
  function follow(event) {
    if (!event.isTrusted || (event.type === "click" ? event.button !== 0 : event.button !== 1))
      return;
    var link = event.target instanceof Element ? event.target.closest("a[href], area[href]") : null;
    if (!link || link.protocol !== "file:") return;
    event.preventDefault();
    window.webkit.messageHandlers.manualViewerFileLink.postMessage(link.href);
  }
  document.addEventListener("click", follow, true);
  document.addEventListener("auxclick", follow, true);
})();

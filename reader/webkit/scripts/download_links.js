// Saving a file of the manual a link offers for download (download_links.cpp): the reader's own
// clicks (isTrusted; a key on a focused link clicks too) that the page has not taken for itself,
// on a link of the manual's origin with a download attribute.
(function () {
  window.addEventListener("click", function (event) {
    if (!event.isTrusted || event.button !== 0 || event.defaultPrevented) return;
    var link = event.target instanceof Element
        ? event.target.closest("a[href][download], area[href][download]") : null;
    if (!link || link.protocol !== "manual-viewer:") return;
    event.preventDefault();
    window.webkit.messageHandlers.manualViewerDownloadLink.postMessage(
        {href: link.href, name: link.getAttribute("download") || ""});
  }, false);
})();

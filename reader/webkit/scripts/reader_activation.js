// The reader's activations of the page's links and buttons, told to the viewer
// (reader_gestures.cpp): a click the page cannot make itself (isTrusted). That is the reader's
// own click and Return on a link, and also what an assistive technology's action on an element
// dispatches (a screen reader's activate command, voice control, a switch device), which reaches
// the page without any input event of the window. Told before the page's own handlers run; an
// activation of a link with a download attribute tells the name it offers too, which WebKit's
// download of it does not (downloads.cpp).
(function () {
  window.addEventListener("click", function (event) {
    if (!event.isTrusted) return;
    var link = event.target instanceof Element
        ? event.target.closest("a[href][download], area[href][download]") : null;
    window.webkit.messageHandlers.manualViewerActivation.postMessage(
        link ? {href: link.href, name: link.getAttribute("download")} : 0);
  }, true);
})();

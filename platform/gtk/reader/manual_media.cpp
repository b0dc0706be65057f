#include "platform/gtk/reader/manual_media.h"

#include "platform/gtk/reader/world_script.h"

namespace {

constexpr char kWorld[] = "manual-viewer-media";

// Watches the document from its start for audio and video elements (the src attribute, or the
// first <source> child the element can play) that name a file of the manual's origin, fetches the
// file and sets the element's src to a blob: URL of it, keeping a play the page had asked for.
// The failed load of the origin's URL, which may come first, is kept from the page's listeners;
// when the fetch fails, the element loads its own URL once more and the page hears that failure.
constexpr char kScript[] = R"js((function () {
  "use strict";
  var prefix = "manual-viewer://help/";
  var states = new WeakMap();  // media element -> {from, blob, failed}

  function wanted(media) {
    if (media.hasAttribute("src")) return media.src;
    var sources = media.querySelectorAll(":scope > source[src]");
    for (var i = 0; i < sources.length; i++) {
      var type = sources[i].getAttribute("type");
      if (!type || media.canPlayType(type) !== "") return sources[i].src;
    }
    return "";
  }

  function update(media) {
    var state = states.get(media);
    var url = wanted(media);
    if (state && (url === state.blob || (url === state.from && state.failed))) return;
    if (state && url === state.from) return;  // its fetch is under way
    if (url.indexOf(prefix) !== 0) return;
    if (state && state.blob) URL.revokeObjectURL(state.blob);
    state = {from: url, blob: "", failed: false};
    states.set(media, state);
    fetch(url).then(function (response) {
      if (!response.ok) throw new Error(String(response.status));
      return response.blob();
    }).then(function (blob) {
      if (states.get(media) !== state) return;
      state.blob = URL.createObjectURL(blob);
      var resume = !media.paused;
      media.src = state.blob;
      if (resume) media.play().catch(function () {});
    }, function () {
      if (states.get(media) !== state) return;
      state.failed = true;
      media.load();
    });
  }

  function mediaOf(node) {
    if (node instanceof HTMLMediaElement) return node;
    if (node instanceof HTMLSourceElement && node.parentElement instanceof HTMLMediaElement)
      return node.parentElement;
    return null;
  }

  function visit(node) {
    var media = mediaOf(node);
    if (media) { update(media); return; }
    if (node instanceof Element)
      Array.prototype.forEach.call(node.querySelectorAll("audio, video"), update);
  }

  window.addEventListener("error", function (event) {
    var media = mediaOf(event.target);
    var state = media && states.get(media);
    if (!state || state.failed) return;
    var failing = event.target instanceof HTMLSourceElement ? event.target.src : media.currentSrc;
    if (failing.indexOf(prefix) === 0) event.stopImmediatePropagation();
  }, true);

  new MutationObserver(function (records) {
    records.forEach(function (record) {
      if (record.type === "attributes") visit(record.target);
      else Array.prototype.forEach.call(record.addedNodes, visit);
    });
  }).observe(document, {childList: true, subtree: true, attributes: true,
                        attributeFilter: ["src", "type"]});
})();)js";

}  // namespace

void AttachManualMedia(WebKitWebView* view) { AddWorldScript(view, kScript, kWorld); }

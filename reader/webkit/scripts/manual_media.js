// The manual's audio and video (manual_media.cpp). Finds audio and video elements (the src
// attribute, or the first <source> child the element can play) that name a file of the manual's
// origin, and sets the element's src to a blob: URL of the file, keeping a play the page had
// asked for.
// - Most pages have none, and watching every node the parser adds is not free (a record for
//   each: on a 20 MB page, 160 MB and 0.4 s more; bench/README.md). So until the first sign of
//   media (an element that starts to load, plays or fails) the script only listens for those
//   events; from then on it watches the whole document as it changes.
// - The file is fetched when the element would load it: at once, unless its preload is "none" or
//   "metadata" and it does not autoplay; then at its first play (till then such an element has no
//   src attribute, since one whose URL failed would refuse to play).
// - One blob per file, shared by every element that plays it, revoked when none does.
// - The file comes in slices of one byte range each, one after the other, so the viewer's own
//   process (where the origin's answers are made) holds no more than a slice at a time; the
//   slices make up the blob in the browser's processes.
// The failed load of the origin's URL, which may come first, is kept from the page's listeners;
// when the fetch fails, the element loads its own URL once more and the page hears that failure.
// - The browser now and then fails to open a blob that another element opens at the same moment
//   (on a busy machine: "not supported", for a file it plays a moment later). Such a failure is
//   kept from the page and the element loads the blob again, up to three times; a file that truly
//   cannot play fails each time, and the page hears the last.
(function () {
  "use strict";
  var prefix = "manual-viewer://help/";
  var slice = 8 * 1024 * 1024;
  var blobRetries = 3;
  var states = new WeakMap();  // media element -> {from, blob, failed, waiting, played, retries}
  var files = new Map();       // origin URL -> {users, blob: promise of a blob: URL}

  function wanted(media) {
    if (media.hasAttribute("src")) return media.src;
    var sources = media.querySelectorAll(":scope > source[src]");
    for (var i = 0; i < sources.length; i++) {
      var type = sources[i].getAttribute("type");
      if (!type || media.canPlayType(type) !== "") return sources[i].src;
    }
    return "";
  }

  // The whole file as one blob, read a byte range at a time. The origin answers a range that
  // runs past the end with the whole file, so each range after the first ends at the file's end
  // at most; the first tells the file's size.
  function fetchWhole(url) {
    var parts = [];
    function from(start, size) {
      var end = Math.min(start + slice, size) - 1;
      return fetch(url, {headers: {Range: "bytes=" + start + "-" + end}}).then(function (response) {
        if (!response.ok) throw new Error(String(response.status));
        var type = response.headers.get("Content-Type") || "";
        var range = /\/(\d+)$/.exec(response.headers.get("Content-Range") || "");
        return response.blob().then(function (part) {
          if (response.status !== 206 || !range) return new Blob([part], {type: type});
          parts.push(part);
          var next = start + part.size, total = Number(range[1]);
          if (next >= total || !part.size) return new Blob(parts, {type: type});
          return from(next, total);
        });
      });
    }
    return from(0, slice);
  }

  function take(url) {
    var file = files.get(url);
    if (!file) {
      file = {users: 0, blob: fetchWhole(url).then(function (blob) {
        return URL.createObjectURL(blob);
      })};
      files.set(url, file);
      file.blob.catch(function () { if (files.get(url) === file) files.delete(url); });
    }
    file.users++;
    return file.blob;
  }

  function release(url) {
    var file = files.get(url);
    if (!file || --file.users > 0) return;
    files.delete(url);
    file.blob.then(function (blob) { URL.revokeObjectURL(blob); }, function () {});
  }

  function load(media, state) {
    state.waiting = false;
    take(state.from).then(function (blob) {
      if (states.get(media) !== state) return;
      state.blob = blob;
      var resume = !media.paused || state.played;
      media.src = blob;
      if (resume) media.play().catch(function () {});
    }, function () {
      if (states.get(media) !== state) return;
      state.failed = true;
      media.load();
    });
  }

  function waits(media) {
    var preload = (media.getAttribute("preload") || "").toLowerCase();
    return (preload === "none" || preload === "metadata") && !media.autoplay;
  }

  function update(media) {
    var state = states.get(media);
    var url = wanted(media);
    if (state && url === state.from && state.waiting && !waits(media)) load(media, state);
    if (state && (url === state.blob || url === state.from)) return;  // its own, or under way
    if (url.indexOf(prefix) !== 0) return;
    if (state && !state.waiting) release(state.from);
    state = {from: url, blob: "", failed: false, waiting: false, played: false, retries: 0};
    states.set(media, state);
    if (waits(media)) {
      state.waiting = true;  // until its first play
      // An element whose own URL has failed refuses to play, so it would never ask for its
      // file; one without a source waits for one, and tells of its play.
      if (media.hasAttribute("src")) {
        media.removeAttribute("src");
        if (media.error) media.load();
      }
    } else {
      load(media, state);
    }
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

  var watching = false;

  // The page has media: the ones it has now, and every change from here on.
  function watch() {
    if (watching) return;
    watching = true;
    Array.prototype.forEach.call(document.querySelectorAll("audio, video"), update);
    new MutationObserver(function (records) {
      records.forEach(function (record) {
        if (record.type === "attributes") visit(record.target);
        else Array.prototype.forEach.call(record.addedNodes, visit);
      });
    }).observe(document, {childList: true, subtree: true, attributes: true,
                          attributeFilter: ["src", "type", "preload", "autoplay"]});
  }

  // An element not seen before, found by one of its own events.
  function meet(media) {
    if (!media || states.has(media)) return;
    watch();
    update(media);
  }

  window.addEventListener("loadstart", function (event) {
    if (event.target instanceof HTMLMediaElement) meet(event.target);
  }, true);

  window.addEventListener("play", function (event) {
    if (!(event.target instanceof HTMLMediaElement)) return;
    meet(event.target);
    var state = states.get(event.target);
    if (!state || !state.waiting) return;
    state.played = true;
    load(event.target, state);
  }, true);

  window.addEventListener("error", function (event) {
    var media = mediaOf(event.target);
    meet(media);
    var state = media && states.get(media);
    if (!state || state.failed) return;
    var failing = event.target instanceof HTMLSourceElement ? event.target.src : media.currentSrc;
    if (event.target === media && state.blob && failing === state.blob) {
      if (state.retries++ >= blobRetries) return;
      event.stopImmediatePropagation();
      var resume = !media.paused || state.played;  // load() forgets a play asked for
      media.load();
      if (resume) media.play().catch(function () {});
      return;
    }
    if (failing.indexOf(prefix) !== 0) return;
    event.stopImmediatePropagation();
    // A load of its own URL begun before the src went: without one it may play again.
    if (state.waiting && event.target === media && !media.hasAttribute("src")) media.load();
  }, true);
})();

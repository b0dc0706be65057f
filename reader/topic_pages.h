// Which page of the manual holds an id, for a bare "#fragment" topic: the look-up topic.h leaves
// open, made on the manual's one index of its pages (the search's, Manual::Index), on its thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "reader/manual.h"

// Looks up the path within the manual's Help folder of the page that holds an element with id
// `fragment` (or an <a name> of it): in the reader's language folder first, preferring its start
// page; else among the root's pages, those in no language folder first, preferring the root's
// start page; then the shortest path, then the first by name (ChoosePageForFragment). A reader
// of the root's language looks among the root's pages outside the language folders alone. `found`
// is called on the index's thread with the path, empty for none (also when the pages could not be
// read). Before any search the index reads only the pages' ids, and keeps them for the next.
void FindPageHoldingId(std::shared_ptr<const Manual> manual, std::string fragment,
                       std::function<void(std::string page)> found);

// The same, waiting for the answer on the caller's thread; not after Manual::StopIndexes.
std::string PageHoldingId(const Manual& manual, const std::string& fragment);

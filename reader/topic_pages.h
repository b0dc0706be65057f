// Which page of the manual holds an id, for a bare "#fragment" topic: the look-up topic.h leaves
// open, made on the search's index of the pages (plain C++; the pane's glue runs it on a worker).
#pragma once

#include <string>

#include "reader/manual.h"

// The path within the manual's Help folder of the page that holds an element with id `fragment`
// (or an <a name> of it): in the reader's language folder first, preferring its start page; else
// among the root's pages, those in no language folder first, preferring the root's start page;
// then the shortest path, then the first by name (ChoosePageForFragment). Empty for none. Reads
// the pages; may throw what reading them throws.
std::string PageHoldingId(const Manual& manual, const std::string& fragment);

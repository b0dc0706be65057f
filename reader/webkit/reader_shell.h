// The reader's behaviour in the manual pane as the backend's browser shell: the manual's own
// origin on the web context, and on each view the reader's policy (links, keys, the find bar,
// printing, saving, search).
#pragma once

#include <memory>
#include <string>

#include "platform/gtk/browser_shell.h"
#include "reader/manual.h"
#include "reader/page_network.h"

// `network`: what the manual's pages may reach (page_network.h); `manual`: the manual its origin
// serves and its topics and search read.
std::shared_ptr<BrowserShell> MakeReaderShell(PageNetwork network,
                                              std::shared_ptr<const Manual> manual);

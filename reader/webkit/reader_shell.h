// The reader's behaviour in the manual pane as the backend's browser shell: the manual's own
// origin on the web context, and on each view the reader's policy (links, keys, the find bar,
// printing, saving, search).
#pragma once

#include <memory>

#include "platform/gtk/browser_shell.h"
#include "reader/page_network.h"

// `network`: what the manual's pages may reach (page_network.h).
std::shared_ptr<BrowserShell> MakeReaderShell(PageNetwork network = PageNetwork::kNone);

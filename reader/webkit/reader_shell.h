// The reader's behaviour in the manual pane as the backend's browser shell: the manual's own
// origin on the web context, and on each view the reader's policy (links, keys, the find bar,
// printing, saving, search).
#pragma once

#include <memory>
#include <string>

#include "platform/gtk/browser_shell.h"
#include "reader/page_network.h"

// `network`: what the manual's pages may reach (page_network.h); `manual_folder`: the folder the
// manual's origin serves (absolute, without a final "/").
std::shared_ptr<BrowserShell> MakeReaderShell(PageNetwork network, std::string manual_folder);

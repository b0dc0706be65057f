// Choices about how the window and the page are drawn, made once before GTK and WebKit start.
#pragma once

#include "platform/gtk/renderer_kind.h"

// The policy for this machine's GL renderer, read on first use and kept for the process.
const RenderingPolicy& MachineRenderingPolicy();

// Before gtk_init: environment the web processes inherit.
void ChooseRenderingBeforeInit();
// After gtk_init, before the first web view: settings of GTK itself.
void ChooseRenderingAfterInit();

// Choices about how the window and the page are drawn, made once before GTK and WebKit start.
#pragma once

// Before gtk_init: environment the web processes inherit.
void ChooseRenderingBeforeInit();
// After gtk_init, before the first web view: settings of GTK itself.
void ChooseRenderingAfterInit();

#include "platform/gtk/rendering_choices.h"

#include <gtk/gtk.h>

#include "platform/gtk/gl_renderer.h"

const RenderingPolicy& MachineRenderingPolicy() {
  static const RenderingPolicy policy = RenderingPolicyFor(MachineGlRenderer());
  return policy;
}

void ChooseRenderingBeforeInit() {
  // On a software renderer WebKit's DMA-BUF renderer costs 100 to 170 ms of start-up even with
  // hardware acceleration off, and gains nothing: measured, the page is on screen in 0.87x the
  // time of a plain WebKitGTK window instead of 1.13x. On a GPU it is WebKit's own way to hand
  // the page's frames to the window. An explicit setting of the variable by the user wins.
  if (!MachineRenderingPolicy().dmabufRenderer)
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void ChooseRenderingAfterInit() {
  // Overlay scrollbars animate their fading for seconds after every load, which on a software
  // renderer costs about 60 ms of CPU a second in both the window and the page process while the
  // reader does nothing. Classic scrollbars cost nothing while idle.
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
}

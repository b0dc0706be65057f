/*
 * Moves and sizes a layout's child, allocating it immediately if it is visible on a realized
 * surface.
 */
#include "platform/gtk/layout_place.h"

void PlaceOnLayout(GtkWidget* child, const GtkAllocation& allocation) {
  GtkWidget* surface = gtk_widget_get_parent(child);
  if (!GTK_IS_LAYOUT(surface)) return;
  gtk_layout_move(GTK_LAYOUT(surface), child, allocation.x, allocation.y);
  gtk_widget_set_size_request(child, allocation.width, allocation.height);
  if (gtk_widget_get_visible(child) && gtk_widget_get_realized(surface)) {
    // GTK expects a size query before an allocation; the result is not needed.
    gtk_widget_get_preferred_size(child, nullptr, nullptr);
    gtk_widget_size_allocate(child, const_cast<GtkAllocation*>(&allocation));
  }
}

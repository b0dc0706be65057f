/*
 * Derives a repeatable application id from a bundle id and a hashed folder path.
 */
#include "platform/gtk/manual_instance.h"

#include <gio/gio.h>
#include <stdlib.h>

#include "platform/core/glib_ptr.h"

std::string ManualInstanceId(const std::string& bundle_id, const std::string& help_folder) {
  // Null if the folder cannot be resolved; the path is then hashed as given.
  char* resolved = realpath(help_folder.c_str(), nullptr);
  const std::string folder = resolved != nullptr ? resolved : help_folder;
  free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  const GCharPtr digest(g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(folder.data()), folder.size()));
  // An element may not begin with a digit.
  const std::string id = bundle_id + ".m" + std::string(digest.get(), 16);
  // Ids are limited to 255 characters and the suffix takes 18.
  return g_application_id_is_valid(id.c_str()) ? id : std::string();
}

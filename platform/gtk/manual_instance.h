// The name a manual's viewer has on the session bus: the bundle's application id, ".m" and the
// first 16 hex digits of the SHA-256 digest of the Help folder's resolved path. Two products (two
// ids) or two manuals (two folders) never share it; the same folder reached through a symbolic link
// does. A plain rule on GLib's checksums, reachable by unit tests without the GTK backend.
#pragma once

#include <string>

// Empty when the bundle's id cannot begin a valid application id.
std::string ManualInstanceId(const std::string& bundle_id, const std::string& help_folder);

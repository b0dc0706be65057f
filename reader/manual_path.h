// How a URL of the manual's own origin maps to a file of the Help folder, and back. Plain string
// and file-system rules, without GTK or WebKit, so that tables of cases and a fuzzer reach them.
//
// The manual is served at manual-viewer://help/ followed by a path within the Help folder, each
// byte that needs it percent-encoded; the pages the viewer makes itself (search results, ...) have
// a host of their own, manual-viewer://viewer/, so that every path of the folder is the manual's.
// The mapping works on bytes, not on text, so names that are not UTF-8 load too; it resolves "."
// and ".." by itself, before the file system sees the path, and refuses whatever would climb above
// the folder. Symbolic links inside the folder are then followed by the file system wherever they
// point, as on a web server.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kManualScheme = "manual-viewer";
// Scheme and host: the start of every URL of the origin, and the origin itself.
inline constexpr std::string_view kManualOrigin = "manual-viewer://help";
// Scheme and host of the pages the viewer makes itself: an origin apart from the manual's, so no
// file of the manual takes their place and no page of the manual reads them.
inline constexpr std::string_view kViewerOrigin = "manual-viewer://viewer";

struct ManualTarget {
  enum class Kind {
    File,        // `path` is the path within the folder ("" for the folder itself)
    ViewerPage,  // `path` is the page's name: the path after manual-viewer://viewer/
    Refused,     // not a URL of the origin, or one that leaves the folder or names no file
  };
  Kind kind = Kind::Refused;
  std::string path;             // decoded bytes, "/" between segments, no leading "/"
  bool trailing_slash = false;  // the URL's path ended in "/" (the root always does)
  std::string query;            // the raw query, without "?"; empty when there is none
  // The same URL with a "/" added to its path, query and fragment kept: where a folder's URL
  // without its final slash redirects to.
  std::string with_slash;
};

// Maps a URL of the manual's origin or of the viewer's. The query and the fragment are kept for the
// page and play no part in the lookup. Percent-encoded bytes are decoded per segment; a segment
// that decodes to one with a
// "/" or a NUL in it, or a ".." above the folder, is refused.
ManualTarget MapManualUri(std::string_view uri);

// `text` with each "%" and two hex digits after it replaced by the byte they name; a "%" without
// two hex digits after it stays a "%", as WebKit's own URL parser leaves it.
std::string PercentDecode(std::string_view text);

// Whether `text` begins with `prefix`, ASCII letters compared without case (as a URL's scheme and
// host are).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The URL of a path within the folder (decoded bytes, "/" between segments).
std::string ManualUriForPath(std::string_view path);

// The path within `root` of an absolute file-system path (bytes), or false when the path does not
// lie inside it. `root` has no final "/"; the root itself gives "".
bool PathWithin(std::string_view root, std::string_view absolute, std::string& path);

// The file-system path of a file: URI (percent-decoding its path), or empty when `uri` is not a
// local file URI.
std::string FileUriPath(std::string_view uri);

// What a path within the folder stands for on disk.
struct ManualFile {
  enum class Kind {
    File,        // `file` is the file to serve
    Redirect,    // a folder asked for without its final "/"
    NotFound,    // nothing there, or a folder without an index.html
    Unreadable,  // there, but the reader may not read it
  };
  Kind kind = Kind::NotFound;
  std::string file;
};

// Looks the path up under `root`: a folder serves its index.html; a folder's URL without the
// final slash redirects.
ManualFile FindManualFile(const std::string& root, const ManualTarget& target);

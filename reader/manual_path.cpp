/*
 * Turns URLs into paths within one folder and back by string rules alone, and touches the disk
 * only at the last step. MapManualUri splits the raw path at its slashes, then decodes and
 * resolves segment by segment; FindManualFile takes that result and tells a file to serve from a
 * redirect or a failure. PathWithin applies the same dot rules to file-system paths, which carry
 * no escapes, and FileUriPath yields such a path from a file: URI. No state is kept between calls.
 */
#include "reader/manual_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Join(const std::vector<std::string>& segments, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (i > from) out += '/';
    out += segments[i];
  }
  return out;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist: in "a%4" the "%" at 1 would need index 3 of 3 bytes, so it is copied
    // as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%2F" gives 2 * 16 + 15 = 47, the slash. The result is not decoded again, so "%252F"
        // ends as "%2F".
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // By hand rather than with tolower, so the locale plays no part and bytes outside A to Z
    // compare exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

ManualTarget MapManualUri(std::string_view uri) {
  // The kind stays Refused until the whole path has passed, so each early return refuses. The
  // query and with_slash may be filled by then; callers go by the kind first.
  ManualTarget target;
  std::string_view origin;
  if (StartsWithNoCase(uri, kManualOrigin)) {
    origin = kManualOrigin;
  } else if (StartsWithNoCase(uri, kViewerOrigin)) {
    origin = kViewerOrigin;
  } else {
    return target;
  }
  const std::string_view rest = uri.substr(origin.size());
  // Nothing after the host is the root asked for without its slash; anything but a path there
  // (a port, a longer host name) is another origin.
  if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return target;

  const std::size_t end_of_path = rest.find_first_of("?#");
  const std::string_view raw_path = rest.substr(0, end_of_path);
  if (end_of_path != std::string_view::npos && rest[end_of_path] == '?') {
    const std::string_view query = rest.substr(end_of_path + 1);
    target.query = std::string(query.substr(0, query.find('#')));
  }
  // Built from the raw path, so its escapes survive: "/a%20b?q#f" becomes "/a%20b/?q#f".
  target.with_slash = std::string(origin) + std::string(raw_path) + "/" +
                      std::string(end_of_path == std::string_view::npos ? std::string_view()
                                                                        : rest.substr(end_of_path));

  std::vector<std::string> segments;
  bool ends_as_folder = false;
  std::string_view left = raw_path;
  while (!left.empty()) {
    // There is one on every pass: the check after the host ensures the first, and each segment
    // stops just before the next.
    left.remove_prefix(1);  // the "/" before the segment
    const std::string_view raw = left.substr(0, left.find('/'));
    left.remove_prefix(raw.size());
    std::string segment = PercentDecode(raw);
    // Since the split came before decoding, a decoded slash would add a separator unseen by the
    // ".." rule, and a NUL would end the name early in stat.
    if (segment.find('/') != std::string::npos || segment.find('\0') != std::string::npos)
      return target;
    // Set anew for each segment, so the last one decides: "/a/" and "/a/b/.." end as folders,
    // "/a//b" does not.
    ends_as_folder = segment.empty() || segment == "." || segment == "..";
    if (segment == "..") {
      if (segments.empty()) return target;
      segments.pop_back();
    } else if (!ends_as_folder) {
      segments.push_back(std::move(segment));
    }
  }
  target.trailing_slash = ends_as_folder;

  target.kind = origin == kViewerOrigin ? ManualTarget::Kind::ViewerPage : ManualTarget::Kind::File;
  target.path = Join(segments, 0);
  return target;
}

std::string ManualUriForPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri(kManualOrigin);
  uri += '/';
  for (const char c : path) {
    // Unsigned, or bytes from 0x80 up could give a negative index into kHex; 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~' || byte == '/';
    if (keep) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

bool PathWithin(std::string_view root, std::string_view absolute, std::string& path) {
  if (root.empty() || absolute.substr(0, root.size()) != root) return false;
  std::string_view rest = absolute.substr(root.size());
  // "/srv/helpers" starts with "/srv/help", but the "ers" left over shows it is a sibling.
  if (!rest.empty() && rest[0] != '/') return false;
  // Lexically, as the origin's own URLs are resolved: ".." never climbs out, "." and "//" go.
  std::vector<std::string> segments;
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const std::string_view segment = rest.substr(0, rest.find('/'));
    rest.remove_prefix(segment.size());
    if (segment == "..") {
      if (segments.empty()) return false;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
  }
  path = Join(segments, 0);
  return true;
}

std::string FileUriPath(std::string_view uri) {
  constexpr std::string_view kLocal = "file://";
  if (!StartsWithNoCase(uri, kLocal)) return {};
  std::string_view rest = uri.substr(kLocal.size());
  // "file:///path" or "file://localhost/path"; a file on another host is not a local file.
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return {};
  // Cut before decoding, so that a "%3F" or "%23" stays part of the file's name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path = PercentDecode(rest);
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

ManualFile FindManualFile(const std::string& root, const ManualTarget& target) {
  ManualFile found;
  if (target.kind != ManualTarget::Kind::File) return found;
  const std::string file = target.path.empty() ? root : root + "/" + target.path;
  const auto look = [](const std::string& candidate, struct stat& info) {
    // File means no more than that something exists here; its type is judged later from info.
    if (::stat(candidate.c_str(), &info) == 0) return ManualFile::Kind::File;
    return errno == EACCES ? ManualFile::Kind::Unreadable : ManualFile::Kind::NotFound;
  };
  struct stat info {};
  found.kind = look(file, info);
  if (found.kind != ManualFile::Kind::File) return found;
  if (S_ISDIR(info.st_mode)) {
    if (!target.trailing_slash) {
      // Served without the slash, the index would have its relative links resolved against the
      // parent: "a.html" on "/guide" would mean "/a.html".
      found.kind = ManualFile::Kind::Redirect;
      return found;
    }
    const std::string index = file + "/index.html";
    // This overwrites info, so the regular-file test below judges the index and not its folder.
    found.kind = look(index, info);
    if (found.kind != ManualFile::Kind::File) return found;
    found.file = index;
  } else {
    found.file = file;
  }
  // A folder's URL names no file; a file's URL with a slash after it names nothing; and only
  // regular files are served (a pipe would never end, a device never stop).
  if (!S_ISREG(info.st_mode) || (found.file == file && target.trailing_slash)) {
    found.kind = ManualFile::Kind::NotFound;
    found.file.clear();
  }
  return found;
}

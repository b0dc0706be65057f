#include "reader/topic.h"

#include <algorithm>
#include <cctype>

#include "platform/core/translate.h"
#include "reader/manual_path.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kHandOver = "/topic?";
constexpr std::string_view kNotFoundPage = "/not-found?";

void AppendEscaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// Escapes what cannot stand in a URL (blanks, controls, bytes beyond ASCII and a few marks) and
// keeps the rest, "%" escapes included: a topic is written as a URL is, with its letters as they
// are.
std::string EscapeLoosely(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F ||
        std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos)
      AppendEscaped(out, byte);
    else
      out += c;
  }
  return out;
}

// Escapes every byte but letters, digits and "-._~".
std::string EscapeAll(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (keep)
      out += c;
    else
      AppendEscaped(out, byte);
  }
  return out;
}

// A scheme as URLs begin with one: a letter, then letters, digits, "+", "-" or ".", then ":".
bool HasScheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (const char c : text) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

TopicTarget Refused(const char* reason) {
  TopicTarget target;
  target.reason = reason;
  return target;
}

// A URL of the origin, as a topic or as one made of a path: the page it names, if it stays
// inside the folder.
TopicTarget PageOf(std::string_view uri) {
  const ManualTarget target = MapManualUri(uri);
  switch (target.kind) {
    case ManualTarget::Kind::Refused:
      return Refused(Tr("it leads out of the manual"));
    case ManualTarget::Kind::ViewerPage:
      return Refused(Tr("it is not a page of the manual"));
    case ManualTarget::Kind::File:
      break;
  }
  TopicTarget page;
  page.kind = TopicTarget::Kind::Page;
  page.path = target.path;
  page.trailing_slash = target.trailing_slash;
  page.uri = ManualUriForPath(target.path);
  if (target.trailing_slash && !target.path.empty()) page.uri += '/';
  if (!target.query.empty()) page.uri += "?" + EscapeLoosely(target.query);
  const std::size_t hash = uri.find('#');
  if (hash != std::string_view::npos) {
    page.fragment = PercentDecode(uri.substr(hash + 1));
    page.uri += "#" + EscapeLoosely(uri.substr(hash + 1));
  }
  return page;
}

}  // namespace

TopicTarget ParseTopic(std::string_view topic) {
  if (!topic.empty() && topic[0] == '#') {
    TopicTarget target;
    target.fragment = PercentDecode(topic.substr(1));
    if (target.fragment.empty()) return Refused(Tr("it names no place in the manual"));
    target.kind = TopicTarget::Kind::Fragment;
    return target;
  }
  if (StartsWithNoCase(topic, kManualOrigin)) return PageOf(topic);
  if (HasScheme(topic)) return Refused(Tr("only pages of the manual can be shown"));
  if (topic.empty() || topic[0] == '/')
    return Refused(Tr("an absolute path is not a page of the manual"));
  return PageOf(std::string(kManualOrigin) + "/" + EscapeLoosely(topic));
}

std::string TopicNotFoundUri(std::string_view topic) {
  return std::string(kViewerOrigin) + std::string(kNotFoundPage) + EscapeAll(topic);
}

std::string TopicHandOverUri(std::string_view topic) {
  return std::string(kViewerOrigin) + std::string(kHandOver) + EscapeAll(topic);
}

std::optional<std::string> TopicOfHandOver(std::string_view uri) {
  if (!StartsWithNoCase(uri, kViewerOrigin)) return std::nullopt;
  uri.remove_prefix(kViewerOrigin.size());
  if (!uri.starts_with(kHandOver)) return std::nullopt;
  uri.remove_prefix(kHandOver.size());
  return PercentDecode(uri.substr(0, uri.find('#')));
}

TopicTarget TopicInFolder(const TopicTarget& page, std::string_view folder) {
  TopicTarget moved = page;
  moved.path = page.path.empty() ? std::string(folder) : std::string(folder) + "/" + page.path;
  // What follows the path in the URL (a folder's slash, the query, the fragment) stays.
  const std::string before = ManualUriForPath(page.path);
  const std::string rest =
      page.uri.starts_with(before) ? page.uri.substr(before.size()) : std::string();
  moved.uri =
      ManualUriForPath(moved.path) + (page.path.empty() && page.trailing_slash ? "/" : "") + rest;
  return moved;
}

std::string ChoosePageForFragment(std::vector<std::string> paths, std::string_view start_page) {
  if (paths.empty()) return {};
  if (std::find(paths.begin(), paths.end(), start_page) != paths.end())
    return std::string(start_page);
  return *std::min_element(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
}

std::string ManualUriAtFragment(std::string_view path, std::string_view fragment) {
  return ManualUriForPath(path) + "#" + EscapeAll(fragment);
}

#include "reader/link_route.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "reader/manual_path.h"

namespace {

// The scheme of an absolute URI in lower case, or empty (RFC 3986: a letter, then letters,
// digits, "+", "-" or ".", then ":").
std::string SchemeOf(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == 0 || colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  const auto is_scheme_char = [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  };
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) ||
      !std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) {
    return {};
  }
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

// What a page of the manual is made of besides its files: empty frames, inline documents and
// script-made objects. They stay in the pane but never open a window of their own.
bool IsPageScheme(const std::string& scheme) {
  constexpr std::array kPageSchemes{"about", "data", "blob"};
  return std::find(kPageSchemes.begin(), kPageSchemes.end(), scheme) != kPageSchemes.end();
}

}  // namespace

LinkRoute RouteLink(const LinkRequest& request) {
  const std::string scheme = SchemeOf(request.uri);
  if (scheme == kManualScheme)
    return request.new_window ? LinkRoute::OpenInPane : LinkRoute::Proceed;
  if (IsPageScheme(scheme)) return request.new_window ? LinkRoute::Nowhere : LinkRoute::Proceed;
  if (scheme.empty()) return LinkRoute::Nowhere;
  // Only the reader's own click hands a link to another program; a page that redirects or
  // frames a web address by itself gets nothing.
  return request.user_gesture ? LinkRoute::Desktop : LinkRoute::Nowhere;
}

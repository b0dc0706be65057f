/*
 * Looks an asset value up through the read context; a missing lookup, an unknown name and a
 * zero-length file all end in the same failure.
 */
#include "platform/core/picture_props.h"

namespace props {

std::span<const unsigned char> AssetBytes(const TPropertyValue& v, const TReadContext& ctx) {
  if (v.kind != TPropertyValue::Asset) Fail(v, "expected asset('file name')");
  std::span<const unsigned char> bytes;
  if (ctx.assets) bytes = ctx.assets(v.text);
  if (bytes.empty()) Fail(v, "no embedded file named \"" + v.text + "\"");
  return bytes;
}

}  // namespace props

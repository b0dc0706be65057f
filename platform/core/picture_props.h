// Settings that hold an image: "Picture.Data = asset('name')" in a description reads the embedded
// file of that name into a control's picture or bitmap, and the writer names it again as long as
// the image is still the one read from it.
#pragma once

#include <span>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/picture.h"

namespace props {

// The bytes of the embedded file an asset(...) value names; an EReadError when the value is no
// asset reference or nothing by that name is built in.
std::span<const unsigned char> AssetBytes(const TPropertyValue& v, const TReadContext& ctx);

// image(c) gives the TPicture or TBitmap of the component, for a const one too (a generic lambda
// such as [](auto& c) -> auto& { return c.Picture(); }).
template <class C, class Image>
TPropInfo ImageData(std::string name, Image image) {
  return {name,
          [image](TComponent& c, const TPropertyValue& v, const TReadContext& ctx) {
            image(As<C>(c)).LoadFromMemory(AssetBytes(v, ctx), v.text);
          },
          [image](const TComponent& c) -> std::optional<TPropertyValue> {
            const std::string& source = image(As<C>(c)).SourceName();
            if (source.empty()) return std::nullopt;
            return TPropertyValue::AssetRef(source);
          },
          std::nullopt};
}

}  // namespace props

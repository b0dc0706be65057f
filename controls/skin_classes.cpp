// The published settings of the skin's controls, with their declared defaults: a setting equal to
// its default is not written, one without a default always is.
#include "controls/skin_classes.h"

#include "controls/VornImageForm.h"
#include "controls/organicShapeButton.h"
#include "platform/core/class_registry.h"
#include "platform/core/picture_props.h"

namespace {

using namespace props;

// Describes the class by its name, its parent's name and a factory that creates a button for the
// given owner. The property list starts empty and is filled below.
TClassInfo OrganicShapeButtonInfo() {
  using B = TOrganicShapeButton;
  TClassInfo info{
      "TOrganicShapeButton", "TPictureControl", [](TComponent* o) { return new B(o); }, {}};
  auto& p = info.props;
  // The generic lambda serves const and non-const buttons alike, picking the matching Mask
  // overload. The explicit reference return matters: without it the lambda would return a copy of
  // the bitmap, not the button's own.
  p.push_back(ImageData<B>(
      "Mask.Data", [](auto& c) -> auto& { return c.Mask(); }));
  p.push_back(ImageData<B>(
      "PressedBmp.Data", [](auto& c) -> auto& { return c.PressedBmp(); }));
  p.push_back(Color("Color", &B::Color, &B::SetColor));
  p.push_back(Color("InvisibleColor", &B::InvisibleColor, &B::SetInvisibleColor));
  p.push_back(Bool("WordWrap", &B::WordWrap, &B::SetWordWrap));
  p.push_back(Int("Margin", &B::Margin, &B::SetMargin));
  p.push_back(Int("TabOrder", &B::TabOrder, &B::SetTabOrder));
  return info;
}

TClassInfo VornImageFormInfo() {
  using V = TVornImageForm;
  TClassInfo info{"TVornImageForm", "TImage", [](TComponent* o) { return new V(o); }, {}};
  auto& p = info.props;
  p.push_back(Color("TransparentColor", &V::TransparentColor, &V::SetTransparentColor));
  p.push_back(Int("Tolerance", &V::Tolerance, &V::SetTolerance));
  p.push_back(Bool("MoveForm", &V::MoveForm, &V::SetMoveForm));
  p.push_back(Bool("SolidControls", &V::SolidControls, &V::SetSolidControls));
  // The names carry no values, so they have to follow the declaration order of TAutoRender: arNone
  // is 0, arBottomLeft 4, arCenter 6. A change to the enum needs the same change here.
  p.push_back(Enum(
      "AutoRender",
      {"arNone", "arColor", "arTopLeft", "arTopRight", "arBottomLeft", "arBottomRight", "arCenter"},
      &V::AutoRender, &V::SetAutoRender));
  return info;
}

}  // namespace

// The parent classes are given only by name in these descriptions; this call registers just the
// two skin controls.
void RegisterSkinClasses(TClassRegistry& registry) {
  registry.Register(OrganicShapeButtonInfo());
  registry.Register(VornImageFormInfo());
}

// The published settings of the skin's controls, with their declared defaults: a setting equal to
// its default is not written, one without a default always is.
#include "controls/skin_classes.h"

#include <mutex>

#include "controls/VornImageForm.h"
#include "controls/organicShapeButton.h"
#include "platform/core/class_registry.h"
#include "platform/core/picture_props.h"

namespace {

using namespace props;

TClassInfo OrganicShapeButtonInfo() {
  using B = TOrganicShapeButton;
  TClassInfo info{
      "TOrganicShapeButton", "TPictureControl", [](TComponent* o) { return new B(o); }, {}};
  auto& p = info.props;
  p.push_back(ImageData<B>(
      "Mask.Data", [](auto& c) -> auto& { return c.Mask(); }));
  p.push_back(ImageData<B>(
      "PressedBmp.Data", [](auto& c) -> auto& { return c.PressedBmp(); }));
  p.push_back(Color<B>(
      "Color", [](auto& c) { return c.Color(); }, [](auto& c, TColor v) { c.SetColor(v); }));
  p.push_back(Color<B>(
      "InvisibleColor", [](auto& c) { return c.InvisibleColor(); },
      [](auto& c, TColor v) { c.SetInvisibleColor(v); }));
  p.push_back(Bool<B>(
      "WordWrap", [](auto& c) { return c.WordWrap(); }, [](auto& c, bool v) { c.SetWordWrap(v); }));
  p.push_back(Int<B>(
      "Margin", [](auto& c) { return c.Margin(); }, [](auto& c, int v) { c.SetMargin(v); }));
  p.push_back(Int<B>(
      "TabOrder", [](auto& c) { return c.TabOrder(); }, [](auto& c, int v) { c.SetTabOrder(v); }));
  return info;
}

TClassInfo VornImageFormInfo() {
  using V = TVornImageForm;
  TClassInfo info{"TVornImageForm", "TImage", [](TComponent* o) { return new V(o); }, {}};
  auto& p = info.props;
  p.push_back(Color<V>(
      "TransparentColor", [](auto& c) { return c.TransparentColor(); },
      [](auto& c, TColor v) { c.SetTransparentColor(v); }));
  p.push_back(Int<V>(
      "Tolerance", [](auto& c) { return c.Tolerance(); },
      [](auto& c, int v) { c.SetTolerance(v); }));
  p.push_back(Bool<V>(
      "MoveForm", [](auto& c) { return c.MoveForm(); }, [](auto& c, bool v) { c.SetMoveForm(v); }));
  p.push_back(Bool<V>(
      "SolidControls", [](auto& c) { return c.SolidControls(); },
      [](auto& c, bool v) { c.SetSolidControls(v); }));
  p.push_back(Enum<V>(
      "AutoRender",
      {"arNone", "arColor", "arTopLeft", "arTopRight", "arBottomLeft", "arBottomRight", "arCenter"},
      [](auto& c) { return int(c.AutoRender()); },
      [](auto& c, int v) { c.SetAutoRender(TAutoRender(v)); }));
  return info;
}

}  // namespace

void RegisterSkinClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterStandardClasses();
    auto& r = TClassRegistry::Instance();
    r.Register(OrganicShapeButtonInfo());
    r.Register(VornImageFormInfo());
  });
}

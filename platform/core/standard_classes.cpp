// The published settings of the layer's own classes.
#include "platform/core/standard_classes.h"

#include "platform/core/class_registry.h"
#include "platform/core/cool_label.h"
#include "platform/core/form.h"
#include "platform/core/image.h"
#include "platform/core/panel.h"
#include "platform/core/picture_props.h"
#include "platform/core/web_browser.h"

namespace {

using namespace props;

// These lists hold bare names, so a name's position is its only link to a value, and the order has
// to follow the enumerators. In kCursorNames, for instance, crHandPoint stands third, as it does
// in TCursor.
const std::vector<std::string> kAlignNames = {"alNone",  "alTop",    "alBottom", "alLeft",
                                              "alRight", "alClient", "alCustom"};
const std::vector<std::string> kAnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
const std::vector<std::string> kCursorNames = {"crDefault", "crArrow", "crHandPoint",
                                               "crIBeam",   "crCross", "crDrag"};
const std::vector<std::string> kBevelNames = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
const std::vector<std::string> kFontStyleNames = {"fsBold", "fsItalic", "fsUnderline",
                                                  "fsStrikeOut"};
const std::vector<std::string> kPositionNames = {"poDesigned", "poDefault", "poDesktopCenter",
                                                 "poScreenCenter"};

// A font setting changes one field of the control's own font, which then stops following the
// parent's; a control whose font follows its parent's stores none.
template <class T>
TPropInfo FontProp(std::string name, TCodec<T> codec, T TFont::*field) {
  // The two lambdas take copies of the codec's halves and of the member pointer, so the entry can
  // outlive the codec passed in, which in FontProps may be a local.
  return {std::move(name),
          [read = codec.read, field](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            auto& control = As<TControl>(c);
            // Works on a copy because SetFont takes a whole font: reading Font.Color and then
            // Font.Height starts the second step from a font that already has the colour.
            TFont font = control.Font();
            font.*field = read(v);
            control.SetFont(font);
            // While the flag stayed set, the next SetFont of the parent would overwrite this font,
            // as TWinControl::SetFont does for children that follow it.
            control.SetParentFont(false);
          },
          [write = codec.write, field](const TComponent& c) -> std::optional<TPropertyValue> {
            const auto& control = As<TControl>(c);
            // Both conditions count: a control without a parent has nothing to take its font from,
            // so its fields are written even when ParentFont is set.
            if (control.ParentFont() && control.Parent()) return std::nullopt;
            return write(control.Font().*field);
          },
          std::nullopt};
}

std::vector<TPropInfo> FontProps() {
  const TCodec<int> charset{[](const TPropertyValue& v) -> int {
                              if (v.kind == TPropertyValue::Ident && v.text == "DEFAULT_CHARSET")
                                return DEFAULT_CHARSET;
                              if (v.kind == TPropertyValue::Ident && v.text == "ANSI_CHARSET")
                                return ANSI_CHARSET;
                              return AsInt32(v);
                            },
                            [](const int& cs) -> std::optional<TPropertyValue> {
                              // Mirrors the reader: the two values it knows by name go out as
                              // names, anything else as a number, say 204, which AsInt32 takes
                              // back.
                              if (cs == DEFAULT_CHARSET)
                                return TPropertyValue::Name("DEFAULT_CHARSET");
                              if (cs == ANSI_CHARSET) return TPropertyValue::Name("ANSI_CHARSET");
                              return TPropertyValue::Int(cs);
                            }};
  // A font's name is stored even when empty.
  const TCodec<std::string> name{
      AsString,
      [](const std::string& n) -> std::optional<TPropertyValue> { return TPropertyValue::Str(n); }};
  return {FontProp("Font.Charset", charset, &TFont::Charset),
          FontProp("Font.Color", ColorCodec(), &TFont::Color),
          FontProp("Font.Height", IntCodec(), &TFont::Height),
          FontProp("Font.Name", name, &TFont::Name),
          FontProp("Font.Style", SetCodec<TFontStyles>(kFontStyleNames), &TFont::Style)};
}

TClassInfo ControlInfo() {
  using C = TControl;
  // The fields are the class name, its parent's name, the factory and the settings. An empty
  // parent name makes TControl a root, and a null factory means this entry offers no way to create
  // an object; TPanel's below does.
  TClassInfo info{"TControl", "", nullptr, {}};
  auto& p = info.props;
  p.push_back(Int("Tag", &C::Tag, &C::SetTag, 0));
  p.push_back(Int("Left", &C::Left, &C::SetLeft));
  p.push_back(Int("Top", &C::Top, &C::SetTop));
  p.push_back(Int("Width", &C::Width, &C::SetWidth));
  p.push_back(Int("Height", &C::Height, &C::SetHeight));
  p.push_back(Enum("Align", kAlignNames, &C::Align, &C::SetAlign, alNone));
  // Left and top are the anchors under which TWinControl::Realign neither moves nor resizes an
  // unaligned control when its parent's size changes.
  p.push_back(Set("Anchors", kAnchorNames, &C::Anchors, &C::SetAnchors, akLeft | akTop));
  p.push_back(Bool("AutoSize", &C::AutoSize, &C::SetAutoSize, false));
  p.push_back(Enum("Cursor", kCursorNames, &C::Cursor, &C::SetCursor, TCursor::crDefault));
  p.push_back(Bool("Enabled", &C::Enabled, &C::SetEnabled, true));
  p.push_back(Str("Hint", &C::Hint, &C::SetHint));
  // Bound up with the Font settings that follow: reading one of those clears this flag, and
  // writing skips them while it is set and the control has a parent.
  p.push_back(Bool("ParentFont", &C::ParentFont, &C::SetParentFont, true));
  p.push_back(Bool("Visible", &C::Visible, &C::SetVisible, true));
  // The loop keeps the returned vector alive until it ends, so the entries can be moved out of it.
  for (auto& f : FontProps()) p.push_back(std::move(f));
  p.push_back(Event("OnClick", &TControl::OnClick));
  p.push_back(Event("OnDblClick", &TControl::OnDblClick));
  p.push_back(Event("OnMouseDown", &TControl::OnMouseDown));
  p.push_back(Event("OnMouseUp", &TControl::OnMouseUp));
  p.push_back(Event("OnMouseMove", &TControl::OnMouseMove));
  p.push_back(Event("OnMouseEnter", &TControl::OnMouseEnter));
  p.push_back(Event("OnMouseLeave", &TControl::OnMouseLeave));
  return info;
}

TClassInfo WinControlInfo() {
  using W = TWinControl;
  TClassInfo info{"TWinControl", "TControl", nullptr, {}};
  info.props.push_back(Int("TabOrder", &W::TabOrder, &W::SetTabOrder, -1));
  info.props.push_back(Bool("TabStop", &W::TabStop, &W::SetTabStop, false));
  return info;
}

TClassInfo PanelInfo() {
  using P = TPanel;
  TClassInfo info{"TPanel", "TWinControl", [](TComponent* o) { return new TPanel(o); }, {}};
  auto& p = info.props;
  p.push_back(Enum("BevelInner", kBevelNames, &P::BevelInner, &P::SetBevelInner, bvNone));
  p.push_back(Enum("BevelOuter", kBevelNames, &P::BevelOuter, &P::SetBevelOuter, bvRaised));
  p.push_back(Int("BevelWidth", &P::BevelWidth, &P::SetBevelWidth, 1));
  p.push_back(Int("BorderWidth", &P::BorderWidth, &P::SetBorderWidth, 0));
  p.push_back(Str("Caption", &P::Caption, &P::SetCaption));
  p.push_back(Color("Color", &P::Color, &P::SetColor, clBtnFace));
  return info;
}

TClassInfo CoolLabelInfo() {
  using L = TCoolLabel;
  TClassInfo info{"TCoolLabel", "TControl", [](TComponent* o) { return new TCoolLabel(o); }, {}};
  auto& p = info.props;
  p.push_back(Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &L::Alignment,
                   &L::SetAlignment, taLeftJustify));
  p.push_back(Str("Caption", &L::Caption, &L::SetCaption));
  p.push_back(Color("Color", &L::Color, &L::SetColor, clBtnFace));
  p.push_back(Bool("Transparent", &L::Transparent, &L::SetTransparent, false));
  p.push_back(Color("ShadowColor", &L::ShadowColor, &L::SetShadowColor, clBtnShadow));
  p.push_back(Int("ShadowSize", &L::ShadowSize, &L::SetShadowSize, 1));
  p.push_back(Enum("ShadowPos", {"spLeftTop", "spLeftBottom", "spRightTop", "spRightBottom"},
                   &L::ShadowPos, &L::SetShadowPos, spLeftTop));
  // A label sizes itself to its caption unless told otherwise.
  p.push_back(Bool("AutoSize", &L::AutoSize, &L::SetAutoSize, true));
  return info;
}

// The settings every picture control has, registered once for the image control and the skin's
// picture button alike.
TClassInfo PictureControlInfo() {
  using P = TPictureControl;
  TClassInfo info{"TPictureControl", "TControl", nullptr, {}};
  auto& p = info.props;
  p.push_back(Bool("Center", &P::Center, &P::SetCenter, false));
  p.push_back(Bool("IncrementalDisplay", &P::IncrementalDisplay, &P::SetIncrementalDisplay, false));
  // The trailing auto& matters: with plain auto the lambda would return the picture by value, and
  // LoadFromMemory would fill a temporary instead of the control's own picture.
  p.push_back(ImageData<P>(
      "Picture.Data", [](auto& c) -> auto& { return c.Picture(); }));
  // Proportional without Stretch only shrinks, by the rules of PictureDestRect. A 200x100 picture
  // in a 100x100 area has the ratio 2 and becomes 100 wide and 100 / 2 = 50 high; Center then
  // moves it down by (100 - 50) / 2 = 25. A 50x50 picture keeps its size there, but grows to
  // 100x100 once Stretch is set too.
  p.push_back(Bool("Proportional", &P::Proportional, &P::SetProportional, false));
  p.push_back(Bool("Stretch", &P::Stretch, &P::SetStretch, false));
  p.push_back(Bool("Transparent", &P::Transparent, &P::SetTransparent, false));
  return info;
}

TClassInfo ImageInfo() {
  return {"TImage", "TPictureControl", [](TComponent* o) { return new TImage(o); }, {}};
}

TClassInfo WebBrowserInfo() {
  // No setting holds the page to show; a location reaches the browser through Navigate.
  return {"TWebBrowser", "TWinControl", [](TComponent* o) { return new TWebBrowser(o); }, {}};
}

TClassInfo FormInfo() {
  using F = TCustomForm;
  TClassInfo info{"TForm", "TWinControl", nullptr, {}};
  auto& p = info.props;
  p.push_back(Str("Caption", &F::Caption, &F::SetCaption));
  // Set as a client size but read back through Width and Height, so what is written matches what
  // was read only while a form's bounds equal its client area.
  p.push_back(Int("ClientWidth", &F::Width, &F::SetClientWidth));
  p.push_back(Int("ClientHeight", &F::Height, &F::SetClientHeight));
  p.push_back(Color("Color", &F::Color, &F::SetColor, clBtnFace));
  p.push_back(Bool("KeyPreview", &F::KeyPreview, &F::SetKeyPreview, false));
  p.push_back(Enum("Position", kPositionNames, &F::Position, &F::SetPosition, poDesigned));
  p.push_back(Int("PixelsPerInch", &F::DesignPixelsPerInch, &F::SetDesignPixelsPerInch));
  p.push_back(Int("TextHeight", &F::DesignTextHeight, &F::SetDesignTextHeight));
  p.push_back(Event("OnCreate", &TCustomForm::OnCreate));
  p.push_back(Event("OnShow", &TCustomForm::OnShow));
  p.push_back(Event("OnDestroy", &TCustomForm::OnDestroy));
  p.push_back(Event("OnKeyDown", &TCustomForm::OnKeyDown));
  p.push_back(Event("OnKeyUp", &TCustomForm::OnKeyUp));
  return info;
}

}  // namespace

void RegisterStandardClasses(TClassRegistry& registry) {
  // Each class is registered after the one it names as its parent: TControl first, TWinControl
  // before TPanel, TWebBrowser and TForm, TPictureControl before TImage. A class added here keeps
  // to that by going below its parent.
  registry.Register(ControlInfo());
  registry.Register(WinControlInfo());
  registry.Register(PanelInfo());
  registry.Register(WebBrowserInfo());
  registry.Register(CoolLabelInfo());
  registry.Register(PictureControlInfo());
  registry.Register(ImageInfo());
  registry.Register(FormInfo());
}

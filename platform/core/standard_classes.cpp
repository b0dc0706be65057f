// The published settings of the layer's own classes.
#include <mutex>

#include "platform/core/class_registry.h"
#include "platform/core/cool_label.h"
#include "platform/core/image.h"
#include "platform/core/panel.h"
#include "platform/core/picture_props.h"
#include "platform/core/web_browser.h"

namespace {

using namespace props;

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

// A font setting changes one field of the control's own font, which stops following the parent.
template <class C, class F>
void ChangeFont(C& c, F change) {
  TFont f = c.Font();
  change(f);
  c.SetFont(f);
  c.SetParentFont(false);
}

std::optional<TPropertyValue> OwnFont(const TControl& c, TPropertyValue v) {
  if (c.ParentFont() && c.Parent()) return std::nullopt;
  return v;
}

std::vector<TPropInfo> FontProps() {
  auto charset = [](const TPropertyValue& v) -> int {
    if (v.kind == TPropertyValue::Ident && v.text == "DEFAULT_CHARSET") return DEFAULT_CHARSET;
    if (v.kind == TPropertyValue::Ident && v.text == "ANSI_CHARSET") return ANSI_CHARSET;
    return AsInt32(v);
  };
  return {
      {"Font.Charset",
       [charset](TComponent& c, const TPropertyValue& v, const TReadContext&) {
         ChangeFont(As<TControl>(c), [&](TFont& f) { f.Charset = charset(v); });
       },
       [](const TComponent& c) {
         const int cs = As<TControl>(c).Font().Charset;
         return OwnFont(As<TControl>(c), cs == DEFAULT_CHARSET
                                             ? TPropertyValue::Name("DEFAULT_CHARSET")
                                         : cs == ANSI_CHARSET ? TPropertyValue::Name("ANSI_CHARSET")
                                                              : TPropertyValue::Int(cs));
       },
       std::nullopt},
      {"Font.Color",
       [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
         ChangeFont(As<TControl>(c), [&](TFont& f) { f.Color = AsColor(v); });
       },
       [](const TComponent& c) {
         return OwnFont(As<TControl>(c), ColorValue(As<TControl>(c).Font().Color));
       },
       std::nullopt},
      {"Font.Height",
       [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
         ChangeFont(As<TControl>(c), [&](TFont& f) { f.Height = AsInt32(v); });
       },
       [](const TComponent& c) {
         return OwnFont(As<TControl>(c), TPropertyValue::Int(As<TControl>(c).Font().Height));
       },
       std::nullopt},
      {"Font.Name",
       [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
         ChangeFont(As<TControl>(c), [&](TFont& f) { f.Name = AsString(v); });
       },
       [](const TComponent& c) {
         return OwnFont(As<TControl>(c), TPropertyValue::Str(As<TControl>(c).Font().Name));
       },
       std::nullopt},
      {"Font.Style",
       [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
         ChangeFont(As<TControl>(c), [&](TFont& f) {
           f.Style = static_cast<TFontStyles>(AsSet(v, kFontStyleNames));
         });
       },
       [](const TComponent& c) {
         return OwnFont(As<TControl>(c), SetValue(As<TControl>(c).Font().Style, kFontStyleNames));
       },
       std::nullopt},
  };
}

TClassInfo ControlInfo() {
  TClassInfo info{"TControl", "", nullptr, {}};
  auto& p = info.props;
  p.push_back(Int<TControl>(
      "Tag", [](auto& c) { return c.Tag(); }, [](auto& c, int v) { c.SetTag(v); }, 0));
  p.push_back(Int<TControl>(
      "Left", [](auto& c) { return c.Left(); }, [](auto& c, int v) { c.SetLeft(v); }));
  p.push_back(Int<TControl>(
      "Top", [](auto& c) { return c.Top(); }, [](auto& c, int v) { c.SetTop(v); }));
  p.push_back(Int<TControl>(
      "Width", [](auto& c) { return c.Width(); }, [](auto& c, int v) { c.SetWidth(v); }));
  p.push_back(Int<TControl>(
      "Height", [](auto& c) { return c.Height(); }, [](auto& c, int v) { c.SetHeight(v); }));
  p.push_back(Enum<TControl>(
      "Align", kAlignNames, [](auto& c) { return int(c.Align()); },
      [](auto& c, int v) { c.SetAlign(TAlign(v)); }, alNone));
  p.push_back(Set<TControl>(
      "Anchors", kAnchorNames, [](auto& c) { return unsigned(c.Anchors()); },
      [](auto& c, unsigned v) { c.SetAnchors(TAnchors(v)); }, akLeft | akTop));
  p.push_back(Bool<TControl>(
      "AutoSize", [](auto& c) { return c.AutoSize(); }, [](auto& c, bool v) { c.SetAutoSize(v); },
      false));
  p.push_back(Enum<TControl>(
      "Cursor", kCursorNames, [](auto& c) { return int(c.Cursor()); },
      [](auto& c, int v) { c.SetCursor(TCursor(v)); }, 0));
  p.push_back(Bool<TControl>(
      "Enabled", [](auto& c) { return c.Enabled(); }, [](auto& c, bool v) { c.SetEnabled(v); },
      true));
  p.push_back(Str<TControl>(
      "Hint", [](auto& c) { return c.Hint(); },
      [](auto& c, const std::string& v) { c.SetHint(v); }));
  p.push_back(Bool<TControl>(
      "ParentFont", [](auto& c) { return c.ParentFont(); },
      [](auto& c, bool v) { c.SetParentFont(v); }, true));
  p.push_back(Bool<TControl>(
      "Visible", [](auto& c) { return c.Visible(); }, [](auto& c, bool v) { c.SetVisible(v); },
      true));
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
  TClassInfo info{"TWinControl", "TControl", nullptr, {}};
  info.props.push_back(Int<TWinControl>(
      "TabOrder", [](auto& c) { return c.TabOrder(); }, [](auto& c, int v) { c.SetTabOrder(v); },
      -1));
  info.props.push_back(Bool<TWinControl>(
      "TabStop", [](auto& c) { return c.TabStop(); }, [](auto& c, bool v) { c.SetTabStop(v); },
      false));
  return info;
}

TClassInfo PanelInfo() {
  TClassInfo info{"TPanel", "TWinControl", [](TComponent* o) { return new TPanel(o); }, {}};
  auto& p = info.props;
  p.push_back(Enum<TPanel>(
      "BevelInner", kBevelNames, [](auto& c) { return int(c.BevelInner()); },
      [](auto& c, int v) { c.SetBevelInner(TBevelCut(v)); }, bvNone));
  p.push_back(Enum<TPanel>(
      "BevelOuter", kBevelNames, [](auto& c) { return int(c.BevelOuter()); },
      [](auto& c, int v) { c.SetBevelOuter(TBevelCut(v)); }, bvRaised));
  p.push_back(Int<TPanel>(
      "BevelWidth", [](auto& c) { return c.BevelWidth(); },
      [](auto& c, int v) { c.SetBevelWidth(v); }, 1));
  p.push_back(Int<TPanel>(
      "BorderWidth", [](auto& c) { return c.BorderWidth(); },
      [](auto& c, int v) { c.SetBorderWidth(v); }, 0));
  p.push_back(Str<TPanel>(
      "Caption", [](auto& c) { return c.Caption(); },
      [](auto& c, const std::string& v) { c.SetCaption(v); }));
  p.push_back(Color<TPanel>(
      "Color", [](auto& c) { return c.Color(); }, [](auto& c, TColor v) { c.SetColor(v); },
      clBtnFace));
  return info;
}

TClassInfo CoolLabelInfo() {
  TClassInfo info{"TCoolLabel", "TControl", [](TComponent* o) { return new TCoolLabel(o); }, {}};
  auto& p = info.props;
  p.push_back(Enum<TCoolLabel>(
      "Alignment", {"taLeftJustify", "taRightJustify", "taCenter"},
      [](auto& c) { return int(c.Alignment()); },
      [](auto& c, int v) { c.SetAlignment(TAlignment(v)); }, taLeftJustify));
  p.push_back(Str<TCoolLabel>(
      "Caption", [](auto& c) { return c.Caption(); },
      [](auto& c, const std::string& v) { c.SetCaption(v); }));
  p.push_back(Color<TCoolLabel>(
      "Color", [](auto& c) { return c.Color(); }, [](auto& c, TColor v) { c.SetColor(v); },
      clBtnFace));
  p.push_back(Bool<TCoolLabel>(
      "Transparent", [](auto& c) { return c.Transparent(); },
      [](auto& c, bool v) { c.SetTransparent(v); }, false));
  p.push_back(Color<TCoolLabel>(
      "ShadowColor", [](auto& c) { return c.ShadowColor(); },
      [](auto& c, TColor v) { c.SetShadowColor(v); }, clBtnShadow));
  p.push_back(Int<TCoolLabel>(
      "ShadowSize", [](auto& c) { return c.ShadowSize(); },
      [](auto& c, int v) { c.SetShadowSize(v); }, 1));
  p.push_back(Enum<TCoolLabel>(
      "ShadowPos", {"spLeftTop", "spLeftBottom", "spRightTop", "spRightBottom"},
      [](auto& c) { return int(c.ShadowPos()); },
      [](auto& c, int v) { c.SetShadowPos(TShadowPos(v)); }, spLeftTop));
  // A label sizes itself to its caption unless told otherwise.
  p.push_back(Bool<TCoolLabel>(
      "AutoSize", [](auto& c) { return c.AutoSize(); }, [](auto& c, bool v) { c.SetAutoSize(v); },
      true));
  return info;
}

// The settings every picture control has, registered once for the image control and the skin's
// picture button alike.
TClassInfo PictureControlInfo() {
  using P = TPictureControl;
  TClassInfo info{"TPictureControl", "TControl", nullptr, {}};
  auto& p = info.props;
  p.push_back(Bool<P>(
      "Center", [](auto& c) { return c.Center(); }, [](auto& c, bool v) { c.SetCenter(v); },
      false));
  p.push_back(Bool<P>(
      "IncrementalDisplay", [](auto& c) { return c.IncrementalDisplay(); },
      [](auto& c, bool v) { c.SetIncrementalDisplay(v); }, false));
  p.push_back(ImageData<P>(
      "Picture.Data", [](auto& c) -> auto& { return c.Picture(); }));
  p.push_back(Bool<P>(
      "Proportional", [](auto& c) { return c.Proportional(); },
      [](auto& c, bool v) { c.SetProportional(v); }, false));
  p.push_back(Bool<P>(
      "Stretch", [](auto& c) { return c.Stretch(); }, [](auto& c, bool v) { c.SetStretch(v); },
      false));
  p.push_back(Bool<P>(
      "Transparent", [](auto& c) { return c.Transparent(); },
      [](auto& c, bool v) { c.SetTransparent(v); }, false));
  return info;
}

TClassInfo ImageInfo() {
  return {"TImage", "TPictureControl", [](TComponent* o) { return new TImage(o); }, {}};
}

TClassInfo WebBrowserInfo() {
  return {"TWebBrowser", "TWinControl", [](TComponent* o) { return new TWebBrowser(o); }, {}};
}

TClassInfo FormInfo() {
  TClassInfo info{"TForm", "TWinControl", nullptr, {}};
  auto& p = info.props;
  p.push_back(Str<TCustomForm>(
      "Caption", [](auto& c) { return c.Caption(); },
      [](auto& c, const std::string& v) { c.SetCaption(v); }));
  p.push_back(Int<TCustomForm>(
      "ClientWidth", [](auto& c) { return c.Width(); },
      [](auto& c, int v) { c.SetClientWidth(v); }));
  p.push_back(Int<TCustomForm>(
      "ClientHeight", [](auto& c) { return c.Height(); },
      [](auto& c, int v) { c.SetClientHeight(v); }));
  p.push_back(Color<TCustomForm>(
      "Color", [](auto& c) { return c.Color(); }, [](auto& c, TColor v) { c.SetColor(v); },
      clBtnFace));
  p.push_back(Bool<TCustomForm>(
      "KeyPreview", [](auto& c) { return c.KeyPreview(); },
      [](auto& c, bool v) { c.SetKeyPreview(v); }, false));
  p.push_back(Enum<TCustomForm>(
      "Position", kPositionNames, [](auto& c) { return int(c.Position()); },
      [](auto& c, int v) { c.SetPosition(TPosition(v)); }, poDesigned));
  p.push_back(Int<TCustomForm>(
      "PixelsPerInch", [](auto& c) { return c.DesignPixelsPerInch(); },
      [](auto& c, int v) { c.SetDesignPixelsPerInch(v); }));
  p.push_back(Int<TCustomForm>(
      "TextHeight", [](auto& c) { return c.DesignTextHeight(); },
      [](auto& c, int v) { c.SetDesignTextHeight(v); }));
  p.push_back(Event("OnCreate", &TCustomForm::OnCreate));
  p.push_back(Event("OnShow", &TCustomForm::OnShow));
  p.push_back(Event("OnDestroy", &TCustomForm::OnDestroy));
  p.push_back(Event("OnKeyDown", &TCustomForm::OnKeyDown));
  p.push_back(Event("OnKeyUp", &TCustomForm::OnKeyUp));
  return info;
}

}  // namespace

void RegisterStandardClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& r = TClassRegistry::Instance();
    r.Register(ControlInfo());
    r.Register(WinControlInfo());
    r.Register(PanelInfo());
    r.Register(WebBrowserInfo());
    r.Register(CoolLabelInfo());
    r.Register(PictureControlInfo());
    r.Register(ImageInfo());
    r.Register(FormInfo());
  });
}

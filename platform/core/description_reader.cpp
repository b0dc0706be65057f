#include <algorithm>
#include <cstdint>

#include "platform/core/class_registry.h"

namespace props {

void Fail(const TPropertyValue& v, const std::string& what) {
  throw EReadError(what + " (found " + FormatValue(v) + ")");
}

long long AsInt(const TPropertyValue& v) {
  if (v.kind != TPropertyValue::Integer) Fail(v, "expected a number");
  return v.integer;
}

int AsInt32(const TPropertyValue& v) {
  const long long n = AsInt(v);
  if (n < INT32_MIN || n > INT32_MAX) Fail(v, "number out of range");
  return static_cast<int>(n);
}

bool AsBool(const TPropertyValue& v) {
  if (v.kind == TPropertyValue::Ident && v.text == "True") return true;
  if (v.kind == TPropertyValue::Ident && v.text == "False") return false;
  Fail(v, "expected True or False");
}

const std::string& AsString(const TPropertyValue& v) {
  if (v.kind != TPropertyValue::String) Fail(v, "expected a string");
  return v.text;
}

TColor AsColor(const TPropertyValue& v) {
  if (v.kind == TPropertyValue::Integer) {
    if (v.integer < INT32_MIN || v.integer > UINT32_MAX) Fail(v, "colour out of range");
    return static_cast<TColor>(static_cast<std::uint32_t>(v.integer));
  }
  TColor c = 0;
  if (v.kind == TPropertyValue::Ident && IdentToColor(v.text.c_str(), c)) return c;
  Fail(v, "expected a colour");
}

TPropertyValue ColorValue(TColor c) {
  if (const char* name = ColorToIdent(c)) return TPropertyValue::Name(name);
  return TPropertyValue::Int(c);
}

int AsEnum(const TPropertyValue& v, const std::vector<std::string>& names) {
  if (v.kind == TPropertyValue::Ident) {
    auto it = std::find(names.begin(), names.end(), v.text);
    if (it != names.end()) return static_cast<int>(it - names.begin());
  }
  Fail(v, "expected one of " + FormatValue(TPropertyValue::Items(names)));
}

unsigned AsSet(const TPropertyValue& v, const std::vector<std::string>& names) {
  if (v.kind != TPropertyValue::Set) Fail(v, "expected a set");
  unsigned bits = 0;
  for (const auto& item : v.items) {
    auto it = std::find(names.begin(), names.end(), item);
    if (it == names.end()) Fail(v, "unknown set element \"" + item + "\"");
    bits |= 1u << (it - names.begin());
  }
  return bits;
}

TPropertyValue SetValue(unsigned bits, const std::vector<std::string>& names) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (bits & (1u << i)) items.push_back(names[i]);
  return TPropertyValue::Items(std::move(items));
}

}  // namespace props

TClassRegistry& TClassRegistry::Instance() {
  static TClassRegistry registry;
  return registry;
}

void TClassRegistry::Register(TClassInfo info) {
  for (auto& c : classes_)
    if (c.name == info.name) {
      c = std::move(info);
      return;
    }
  classes_.push_back(std::move(info));
}

const TClassInfo* TClassRegistry::Find(const std::string& name) const {
  for (const auto& c : classes_)
    if (c.name == name) return &c;
  return nullptr;
}

const TPropInfo* TClassRegistry::FindProp(const std::string& className,
                                          const std::string& prop) const {
  for (const TClassInfo* c = Find(className); c; c = c->parent.empty() ? nullptr : Find(c->parent))
    for (const auto& p : c->props)
      if (p.name == prop) return &p;
  return nullptr;
}

std::vector<const TPropInfo*> TClassRegistry::AllProps(const std::string& className) const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = Find(className); c; c = c->parent.empty() ? nullptr : Find(c->parent))
    chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& p : (*it)->props) {
      // A class may redeclare an inherited setting (with another default); its own one counts.
      auto same = std::find_if(out.begin(), out.end(), [&](auto* q) { return q->name == p.name; });
      if (same != out.end())
        *same = &p;
      else
        out.push_back(&p);
    }
  return out;
}

namespace {

struct Reader {
  const TClassRegistry& registry;
  const TReadContext& ctx;
  const std::string& source;
  std::vector<TComponent*> created;

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EReadError(source + ":" + std::to_string(line) + ": " + what);
  }

  // The root's settings are applied to the form being read, so only a form class can take them.
  bool IsFormClass(const std::string& className) const {
    for (const TClassInfo* c = registry.Find(className); c;
         c = c->parent.empty() ? nullptr : registry.Find(c->parent))
      if (c->name == "TForm") return true;
    return false;
  }

  void Apply(TComponent& target, const std::string& className, const TObjectDesc& desc) {
    for (const auto& p : desc.properties) {
      const TPropInfo* info = registry.FindProp(className, p.name);
      if (!info) Fail(p.line, "\"" + p.name + "\" is not a setting of " + className);
      try {
        info->set(target, p.value, ctx);
      } catch (const EReadError& e) {
        Fail(p.line, desc.name + "." + p.name + ": " + e.Message());
      }
    }
  }

  void ReadChildren(TComponent& parent, const TObjectDesc& desc) {
    for (const auto& child : desc.children) {
      const TClassInfo* info = registry.Find(child.className);
      if (!info || !info->create) Fail(child.line, "unknown class \"" + child.className + "\"");
      if (ctx.root->FindComponent(child.name))
        Fail(child.line, "a second object named \"" + child.name + "\"");
      TComponent* made = info->create(ctx.root);
      made->BeginLoading();
      made->SetName(child.name);
      made->SetDescriptionClass(child.className);
      created.push_back(made);
      auto* control = dynamic_cast<TControl*>(made);
      if (control) {
        auto* parent_control = dynamic_cast<TWinControl*>(&parent);
        if (!parent_control) Fail(child.line, child.name + " has no windowed parent");
        control->SetParent(parent_control);
      }
      Apply(*made, child.className, child);
      if (!child.children.empty()) {
        if (!dynamic_cast<TWinControl*>(made))
          Fail(child.line, child.className + " cannot hold other objects");
        ReadChildren(*made, child);
      }
    }
  }
};

}  // namespace

void ReadDescription(TCustomForm& root, std::string_view text, const std::string& sourceName,
                     TAssetResolver assets) {
  RegisterStandardClasses();
  const TObjectDesc desc = ParseDescription(text, sourceName);
  TReadContext ctx{&root, std::move(assets)};
  Reader reader{TClassRegistry::Instance(), ctx, sourceName, {}};
  if (!reader.registry.Find(desc.className))
    reader.Fail(desc.line, "unknown class \"" + desc.className + "\"");
  if (!reader.IsFormClass(desc.className))
    reader.Fail(desc.line, desc.className + " is not a form class");
  root.BeginLoading();
  root.SetName(desc.name);
  root.SetDescriptionClass(desc.className);
  reader.Apply(root, desc.className, desc);
  reader.ReadChildren(root, desc);
  for (TComponent* c : reader.created) c->EndLoading();
  root.EndLoading();
}

namespace {

TObjectDesc WriteObject(const TComponent& c, const std::string& className) {
  const auto& registry = TClassRegistry::Instance();
  TObjectDesc desc;
  desc.name = c.Name();
  desc.className = className;
  for (const TPropInfo* p : registry.AllProps(className)) {
    if (!p->get) continue;
    std::optional<TPropertyValue> v = p->get(c);
    if (!v || (p->def && *p->def == *v)) continue;
    desc.properties.push_back({p->name, *v, 0});
  }
  return desc;
}

void WriteChildren(const TComponent& root, const TWinControl& parent, TObjectDesc& out) {
  for (TControl* child : parent.ControlList()) {
    if (child->Owner() != &root) continue;
    TObjectDesc d = WriteObject(*child, child->DescriptionClass());
    if (auto* wc = dynamic_cast<TWinControl*>(child)) WriteChildren(root, *wc, d);
    out.children.push_back(std::move(d));
  }
}

}  // namespace

TObjectDesc WriteDescription(const TComponent& root, const std::string& rootClassName) {
  RegisterStandardClasses();
  TObjectDesc desc = WriteObject(root, rootClassName);
  if (auto* wc = dynamic_cast<const TWinControl*>(&root)) WriteChildren(root, *wc, desc);
  return desc;
}

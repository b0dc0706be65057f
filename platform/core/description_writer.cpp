/*
 * Walks a live tree of controls and collects it as a description. WriteObject gathers one object's
 * settings through the registry, and WriteChildren adds the nested controls in the order of the
 * parent's list.
 */
#include "platform/core/description_writer.h"

#include "platform/core/class_registry.h"
#include "platform/core/win_control.h"

namespace {

TObjectDesc WriteObject(const TComponent& c, const std::string& className,
                        const TClassRegistry& registry) {
  TObjectDesc desc;
  desc.name = c.Name();
  desc.className = className;
  for (const TPropInfo* p : registry.AllProps(className)) {
    if (!p->get) continue;
    std::optional<TPropertyValue> v = p->get(c);
    // A setting without a declared default is stored whenever its getter yields a value.
    if (!v || (p->def && *p->def == *v)) continue;
    desc.properties.push_back({p->name, *v, 0});
  }
  return desc;
}

void WriteChildren(const TComponent& root, const TWinControl& parent, TObjectDesc& out,
                   const TClassRegistry& registry) {
  for (TControl* child : parent.ControlList()) {
    // Controls owned by something other than the root are left out together with all they contain.
    if (child->Owner() != &root) continue;
    TObjectDesc d = WriteObject(*child, child->DescriptionClass(), registry);
    if (auto* wc = dynamic_cast<TWinControl*>(child)) WriteChildren(root, *wc, d, registry);
    out.children.push_back(std::move(d));
  }
}

}  // namespace

TObjectDesc WriteDescription(const TComponent& root, const std::string& rootClassName,
                             const TClassRegistry& classes) {
  TObjectDesc desc = WriteObject(root, rootClassName, classes);
  // A root that is not a windowed control yields its settings alone.
  if (auto* wc = dynamic_cast<const TWinControl*>(&root)) WriteChildren(root, *wc, desc, classes);
  return desc;
}

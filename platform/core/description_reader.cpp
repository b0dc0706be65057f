/*
 * Builds live components from a parsed description. The text is parsed and the root's class
 * checked before the form is touched; then the root's settings are applied and its children
 * created depth first. Components stay in the loading state until the whole tree stands. Faults
 * found here are raised as EReadError with source and line.
 */
#include "platform/core/description_reader.h"

#include "platform/core/class_registry.h"
#include "platform/core/exceptions.h"

namespace {

struct Reader {
  const TClassRegistry& registry;
  TCustomForm& root;
  const TReadContext& ctx;
  const std::string& source;
  std::vector<TComponent*> created;

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EReadError(source + ":" + std::to_string(line) + ": " + what);
  }

  void Apply(TComponent& target, const std::string& className, const TObjectDesc& desc) {
    for (const auto& p : desc.properties) {
      const TPropInfo* info = registry.FindProp(className, p.name);
      if (!info) Fail(p.line, "\"" + p.name + "\" is not a setting of " + className);
      // Setters know nothing of the position in the text, so their EReadError is raised again with
      // source, line, object and setting. Other exception types pass through unchanged.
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
      // A class that is registered but has no create function is refused as well.
      if (!info || !info->create) Fail(child.line, "unknown class \"" + child.className + "\"");
      // The search starts at the root, so a name must be unique across the form and not just among
      // siblings.
      if (root.FindComponent(child.name))
        Fail(child.line, "a second object named \"" + child.name + "\"");
      // The root owns the objects at all depths; the parent, set below, only says where a control
      // sits.
      TComponent* made = info->create(&root);
      made->BeginLoading();
      made->SetName(child.name);
      made->SetDescriptionClass(child.className);
      created.push_back(made);
      // A component that is not a control gets no parent but still takes its settings.
      auto* control = dynamic_cast<TControl*>(made);
      if (control) {
        auto* parent_control = dynamic_cast<TWinControl*>(&parent);
        if (!parent_control) Fail(child.line, child.name + " has no windowed parent");
        control->SetParent(parent_control);
      }
      // The object's own settings are in place before its children are created.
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
                     const TClassRegistry& classes, TAssetResolver assets) {
  const TObjectDesc desc = ParseDescription(text, sourceName);
  TReadContext ctx{[&root](const std::string& name) { return root.FindHandler(name); },
                   std::move(assets)};
  Reader reader{classes, root, ctx, sourceName, {}};
  if (!reader.registry.Find(desc.className))
    reader.Fail(desc.line, "unknown class \"" + desc.className + "\"");
  // The root's settings are applied to the form being read, so only a form class can take them.
  if (!reader.registry.DerivesFrom(desc.className, "TForm"))
    reader.Fail(desc.line, desc.className + " is not a form class");
  root.BeginLoading();
  root.SetName(desc.name);
  root.SetDescriptionClass(desc.className);
  reader.Apply(root, desc.className, desc);
  reader.ReadChildren(root, desc);
  // Loading ends in creation order, so parents come before their children and the root comes last.
  for (TComponent* c : reader.created) c->EndLoading();
  root.EndLoading();
}

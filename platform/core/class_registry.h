// Published settings by class: one table per class, each setting with its setter, its getter and
// its declared default, so that reading a description and writing the tree back agree.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/description.h"
#include "platform/core/exceptions.h"
#include "platform/core/form.h"

// Finds a file embedded in the executable by name; empty when there is none.
using TAssetResolver = std::function<std::span<const unsigned char>(std::string_view name)>;

struct TReadContext {
  TCustomForm* root = nullptr;
  TAssetResolver assets;
};

struct TPropInfo {
  std::string name;
  std::function<void(TComponent&, const TPropertyValue&, const TReadContext&)> set;
  // The value to store, or nothing when the setting has nothing to store.
  std::function<std::optional<TPropertyValue>(const TComponent&)> get;
  // Ordinal settings equal to their declared default are not stored.
  std::optional<TPropertyValue> def;
};

struct TClassInfo {
  std::string name;
  std::string parent;  // the class whose settings this one inherits, empty for none
  std::function<TComponent*(TComponent* owner)> create;  // empty for classes not made by name
  std::vector<TPropInfo> props;
};

class TClassRegistry {
 public:
  static TClassRegistry& Instance();
  void Register(TClassInfo info);
  const TClassInfo* Find(const std::string& name) const;
  // The setting of a class or of one of its ancestors.
  const TPropInfo* FindProp(const std::string& className, const std::string& prop) const;
  // Every setting of a class, ancestors' first.
  std::vector<const TPropInfo*> AllProps(const std::string& className) const;

 private:
  std::vector<TClassInfo> classes_;
};

// Registers the layer's own classes once; safe to call again.
void RegisterStandardClasses();

// Builds the tree below an existing root form from a description: creates each object by its
// class name, parents before children and siblings in order, sets every stored setting by name and
// wires each event to the root's handler of that name. Raises EReadError on any fault.
void ReadDescription(TCustomForm& root, std::string_view text, const std::string& sourceName,
                     TAssetResolver assets = {});

// The tree as a description, storing what differs from the declared defaults.
TObjectDesc WriteDescription(const TComponent& root, const std::string& rootClassName);

namespace props {

[[noreturn]] void Fail(const TPropertyValue& v, const std::string& what);
long long AsInt(const TPropertyValue& v);
// A number that must fit a 32-bit setting; one outside that range is an error, not wrapped.
int AsInt32(const TPropertyValue& v);
bool AsBool(const TPropertyValue& v);
const std::string& AsString(const TPropertyValue& v);
TColor AsColor(const TPropertyValue& v);
int AsEnum(const TPropertyValue& v, const std::vector<std::string>& names);
unsigned AsSet(const TPropertyValue& v, const std::vector<std::string>& names);
TPropertyValue ColorValue(TColor c);
TPropertyValue SetValue(unsigned bits, const std::vector<std::string>& names);

template <class C>
C& As(TComponent& c) {
  return dynamic_cast<C&>(c);
}
template <class C>
const C& As(const TComponent& c) {
  return dynamic_cast<const C&>(c);
}

template <class C>
TPropInfo Int(std::string name, std::function<int(const C&)> get, std::function<void(C&, int)> set,
              std::optional<int> def = {}) {
  return {name,
          [set](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsInt32(v));
          },
          [get](const TComponent& c) -> std::optional<TPropertyValue> {
            return TPropertyValue::Int(get(As<C>(c)));
          },
          def ? std::optional(TPropertyValue::Int(*def)) : std::nullopt};
}

template <class C>
TPropInfo Bool(std::string name, std::function<bool(const C&)> get,
               std::function<void(C&, bool)> set, std::optional<bool> def = {}) {
  return {name,
          [set](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsBool(v));
          },
          [get](const TComponent& c) -> std::optional<TPropertyValue> {
            return TPropertyValue::Name(get(As<C>(c)) ? "True" : "False");
          },
          def ? std::optional(TPropertyValue::Name(*def ? "True" : "False")) : std::nullopt};
}

template <class C>
TPropInfo Str(std::string name, std::function<std::string(const C&)> get,
              std::function<void(C&, const std::string&)> set) {
  return {name,
          [set](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsString(v));
          },
          [get](const TComponent& c) -> std::optional<TPropertyValue> {
            std::string s = get(As<C>(c));
            if (s.empty()) return std::nullopt;
            return TPropertyValue::Str(std::move(s));
          },
          std::nullopt};
}

template <class C>
TPropInfo Color(std::string name, std::function<TColor(const C&)> get,
                std::function<void(C&, TColor)> set, std::optional<TColor> def = {}) {
  return {name,
          [set](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsColor(v));
          },
          [get](const TComponent& c) -> std::optional<TPropertyValue> {
            return ColorValue(get(As<C>(c)));
          },
          def ? std::optional(ColorValue(*def)) : std::nullopt};
}

template <class C>
TPropInfo Enum(std::string name, std::vector<std::string> names, std::function<int(const C&)> get,
               std::function<void(C&, int)> set, std::optional<int> def = {}) {
  return {name,
          [set, names](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsEnum(v, names));
          },
          [get, names](const TComponent& c) -> std::optional<TPropertyValue> {
            return TPropertyValue::Name(names.at(get(As<C>(c))));
          },
          def ? std::optional(TPropertyValue::Name(names.at(*def))) : std::nullopt};
}

template <class C>
TPropInfo Set(std::string name, std::vector<std::string> names,
              std::function<unsigned(const C&)> get, std::function<void(C&, unsigned)> set,
              std::optional<unsigned> def = {}) {
  return {name,
          [set, names](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            set(As<C>(c), AsSet(v, names));
          },
          [get, names](const TComponent& c) -> std::optional<TPropertyValue> {
            return SetValue(get(As<C>(c)), names);
          },
          def ? std::optional(SetValue(*def, names)) : std::nullopt};
}

// An event wired by handler name to one of the root form's registered handlers.
template <class C, class E>
TPropInfo Event(std::string name, E C::*member) {
  return {name,
          [member, name](TComponent& c, const TPropertyValue& v, const TReadContext& ctx) {
            if (v.kind != TPropertyValue::Ident) Fail(v, "expected a handler name");
            const THandler* h = ctx.root ? ctx.root->FindHandler(v.text) : nullptr;
            const E* handler = h ? std::get_if<E>(h) : nullptr;
            if (!handler) Fail(v, "no handler \"" + v.text + "\" of the right kind for " + name);
            As<C>(c).*member = *handler;
            c.EventBindings()[name] = v.text;
          },
          [name](const TComponent& c) -> std::optional<TPropertyValue> {
            auto it = c.EventBindings().find(name);
            if (it == c.EventBindings().end()) return std::nullopt;
            return TPropertyValue::Name(it->second);
          },
          std::nullopt};
}

}  // namespace props

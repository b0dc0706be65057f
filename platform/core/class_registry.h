// Published settings by class: one table per class, each setting with its setter, its getter and
// its declared default, so that reading a description and writing the tree back agree. A row is
// one line: the setting's name, its getter and setter (member functions or callables) and its
// default, for example Bool("Center", &TImage::Center, &TImage::SetCenter, false).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/description.h"
#include "platform/core/event_handler.h"
#include "platform/core/graphics/color.h"

// Finds a file embedded in the executable by name; empty when there is none.
using TAssetResolver = std::function<std::span<const unsigned char>(std::string_view name)>;

// What a setting may need from outside its component while it is read.
struct TReadContext {
  THandlerLookup handlers;  // the handlers events are wired to by name
  TAssetResolver assets;    // the embedded files asset('name') values refer to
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

// The classes a window description may name, with their settings. The program builds one where
// it starts and hands it to the forms it creates; nothing registers itself.
class TClassRegistry {
 public:
  void Register(TClassInfo info);
  const TClassInfo* Find(const std::string& name) const;
  // Whether the class is baseName or derives from it.
  bool DerivesFrom(const std::string& className, const std::string& baseName) const;
  // The setting of a class or of one of its ancestors.
  const TPropInfo* FindProp(const std::string& className, const std::string& prop) const;
  // Every setting of a class, ancestors' first.
  std::vector<const TPropInfo*> AllProps(const std::string& className) const;

 private:
  std::vector<TClassInfo> classes_;
};

namespace props {

// The value converters: each raises EReadError naming what it expected and what it found.
[[noreturn]] void Fail(const TPropertyValue& v, const std::string& what);
long long AsInt(const TPropertyValue& v);
// A number that must fit a 32-bit setting; one outside that range is an error, not wrapped.
int AsInt32(const TPropertyValue& v);
bool AsBool(const TPropertyValue& v);
const std::string& AsString(const TPropertyValue& v);
TColor AsColor(const TPropertyValue& v);
int AsEnum(const TPropertyValue& v, const std::vector<std::string>& names);
unsigned AsSet(const TPropertyValue& v, const std::vector<std::string>& names);
TPropertyValue BoolValue(bool b);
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

// How values of one type read from and write to a description; write gives nothing for a value
// that is not stored (an empty string).
template <class T>
struct TCodec {
  std::function<T(const TPropertyValue&)> read;
  std::function<std::optional<TPropertyValue>(const T&)> write;
};

TCodec<int> IntCodec();
TCodec<bool> BoolCodec();
TCodec<std::string> StringCodec();
TCodec<TColor> ColorCodec();
template <class E>
TCodec<E> EnumCodec(std::vector<std::string> names) {
  return {[names](const TPropertyValue& v) { return static_cast<E>(AsEnum(v, names)); },
          [names = std::move(names)](const E& e) -> std::optional<TPropertyValue> {
            return TPropertyValue::Name(names.at(static_cast<std::size_t>(e)));
          }};
}
template <class S>
TCodec<S> SetCodec(std::vector<std::string> names) {
  return {[names](const TPropertyValue& v) { return static_cast<S>(AsSet(v, names)); },
          [names = std::move(names)](const S& s) -> std::optional<TPropertyValue> {
            return SetValue(static_cast<unsigned>(s), names);
          }};
}

// The class a member function belongs to.
template <class M>
struct MemberClass;
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const> {
  using type = C;
};

// The one row: a setting of class C whose value type T goes through codec; get and set are
// member functions or callables taking a C.
template <class C, class T, class Getter, class Setter>
TPropInfo Prop(std::string name, TCodec<T> codec, Getter get, Setter set,
               std::type_identity_t<std::optional<T>> def = {}) {
  std::optional<TPropertyValue> stored_def = def ? codec.write(*def) : std::nullopt;
  return {std::move(name),
          [read = codec.read, set](TComponent& c, const TPropertyValue& v, const TReadContext&) {
            std::invoke(set, As<C>(c), read(v));
          },
          [write = codec.write, get](const TComponent& c) -> std::optional<TPropertyValue> {
            return write(std::invoke(get, As<C>(c)));
          },
          std::move(stored_def)};
}

// One-line rows for member functions: the class is the setter's, the value type the getter's.
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type>
TPropInfo Int(std::string name, Getter get, Setter set, std::optional<int> def = {}) {
  return Prop<C>(std::move(name), IntCodec(), get, set, def);
}
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type>
TPropInfo Bool(std::string name, Getter get, Setter set, std::optional<bool> def = {}) {
  return Prop<C>(std::move(name), BoolCodec(), get, set, def);
}
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type>
TPropInfo Str(std::string name, Getter get, Setter set) {
  return Prop<C>(std::move(name), StringCodec(), get, set);
}
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type>
TPropInfo Color(std::string name, Getter get, Setter set, std::optional<TColor> def = {}) {
  return Prop<C>(std::move(name), ColorCodec(), get, set, def);
}
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type,
          class E = std::decay_t<std::invoke_result_t<Getter, const C&>>>
TPropInfo Enum(std::string name, std::vector<std::string> names, Getter get, Setter set,
               std::type_identity_t<std::optional<E>> def = {}) {
  return Prop<C>(std::move(name), EnumCodec<E>(std::move(names)), get, set, def);
}
template <class Getter, class Setter, class C = typename MemberClass<Setter>::type,
          class S = std::decay_t<std::invoke_result_t<Getter, const C&>>>
TPropInfo Set(std::string name, std::vector<std::string> names, Getter get, Setter set,
              std::type_identity_t<std::optional<S>> def = {}) {
  return Prop<C>(std::move(name), SetCodec<S>(std::move(names)), get, set, def);
}

// An event wired by handler name to one of the handlers the reader was given.
template <class C, class E>
TPropInfo Event(std::string name, E C::*member) {
  return {name,
          [member, name](TComponent& c, const TPropertyValue& v, const TReadContext& ctx) {
            if (v.kind != TPropertyValue::Ident) Fail(v, "expected a handler name");
            const THandler* h = ctx.handlers ? ctx.handlers(v.text) : nullptr;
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

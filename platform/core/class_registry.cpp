/*
 * Converts description values into typed settings and back, and keeps the table of classes that
 * own those settings. The readers check a value's kind and, for the 32-bit ones, its range, and
 * throw through Fail; each codec pairs a reader with a writer, and the header's row builders wrap
 * the pair into a setting's set and get functions. The registry finds classes by name and climbs
 * parent names at lookup time, so a parent may be registered after its child, as long as both are
 * there before the lookup.
 */
#include "platform/core/class_registry.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/exceptions.h"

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

// Matches the exact spelling True or False; a number such as 1 is refused.
bool AsBool(const TPropertyValue& v) {
  if (v.kind == TPropertyValue::Ident && v.text == "True") return true;
  if (v.kind == TPropertyValue::Ident && v.text == "False") return false;
  Fail(v, "expected True or False");
}

// The result refers into v, so it must not outlive it.
const std::string& AsString(const TPropertyValue& v) {
  if (v.kind != TPropertyValue::String) Fail(v, "expected a string");
  return v.text;
}

TColor AsColor(const TPropertyValue& v) {
  if (v.kind == TPropertyValue::Integer) {
    // Both the signed and the unsigned 32-bit spelling are accepted: -1 and 4294967295 give the
    // same colour after the cast below.
    if (v.integer < INT32_MIN || v.integer > UINT32_MAX) Fail(v, "colour out of range");
    return static_cast<TColor>(static_cast<std::uint32_t>(v.integer));
  }
  TColor c = 0;
  if (v.kind == TPropertyValue::Ident && IdentToColor(v.text.c_str(), c)) return c;
  Fail(v, "expected a colour");
}

TPropertyValue BoolValue(bool b) { return TPropertyValue::Name(b ? "True" : "False"); }

TPropertyValue ColorValue(TColor c) {
  if (const char* name = ColorToIdent(c)) return TPropertyValue::Name(name);
  return TPropertyValue::Int(c);
}

// The result is the position in names, so the table must list the names in the order of the enum's
// values, counting from 0.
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
    // The name at index i stands for bit 1 << i, so the third name adds 4. A repeated name sets
    // the same bit again, and an empty set gives 0.
    bits |= 1u << (it - names.begin());
  }
  return bits;
}

// Walks the table rather than the bits: items come out in table order, and a bit without a name is
// dropped.
TPropertyValue SetValue(unsigned bits, const std::vector<std::string>& names) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (bits & (1u << i)) items.push_back(names[i]);
  return TPropertyValue::Items(std::move(items));
}

TCodec<int> IntCodec() {
  return {AsInt32,
          [](const int& n) -> std::optional<TPropertyValue> { return TPropertyValue::Int(n); }};
}

TCodec<bool> BoolCodec() {
  return {AsBool, [](const bool& b) -> std::optional<TPropertyValue> { return BoolValue(b); }};
}

TCodec<std::string> StringCodec() {
  return {AsString, [](const std::string& s) -> std::optional<TPropertyValue> {
            if (s.empty()) return std::nullopt;
            return TPropertyValue::Str(s);
          }};
}

TCodec<TColor> ColorCodec() {
  return {AsColor, [](const TColor& c) -> std::optional<TPropertyValue> { return ColorValue(c); }};
}

}  // namespace props

// A second registration under the same name replaces the first in its place. Pointers from Find,
// FindProp and AllProps lead into the stored classes, so they must not be kept across a call to
// this.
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

// The climb ends at an empty or unregistered parent. An unknown className gives false, even when
// baseName is the same name.
bool TClassRegistry::DerivesFrom(const std::string& className, const std::string& baseName) const {
  for (const TClassInfo* c = Find(className); c; c = c->parent.empty() ? nullptr : Find(c->parent))
    if (c->name == baseName) return true;
  return false;
}

const TPropInfo* TClassRegistry::FindProp(const std::string& className,
                                          const std::string& prop) const {
  // Starts at the class itself, so its own declaration is found before an inherited one.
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
      // The redeclared setting takes over the ancestor's slot: a parent with A, B and a child with
      // B, C give A, the child's B, then C.
      if (same != out.end())
        *same = &p;
      else
        out.push_back(&p);
    }
  return out;
}

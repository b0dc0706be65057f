// The text form of a window description: nested objects, each with a name, a class and settings.
//
//   object Form1: TForm1
//     Caption = 'User''s Manual'
//     Anchors = [akLeft, akTop]
//     Picture.Data = asset('caption_right.bmp')
//     object Panel1: TPanel
//       Align = alClient
//     end
//   end
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TPropertyValue {
  enum Kind { Integer, Ident, String, Set, Asset };
  Kind kind = Integer;
  long long integer = 0;
  std::string text;                // Ident, String and Asset
  std::vector<std::string> items;  // Set

  static TPropertyValue Int(long long v) { return {Integer, v, {}, {}}; }
  static TPropertyValue Name(std::string v) { return {Ident, 0, std::move(v), {}}; }
  static TPropertyValue Str(std::string v) { return {String, 0, std::move(v), {}}; }
  static TPropertyValue Items(std::vector<std::string> v) { return {Set, 0, {}, std::move(v)}; }
  static TPropertyValue AssetRef(std::string v) { return {Asset, 0, std::move(v), {}}; }
  friend bool operator==(const TPropertyValue&, const TPropertyValue&) = default;
};

struct TPropertyDesc {
  std::string name;
  TPropertyValue value;
  int line = 0;
};

struct TObjectDesc {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<TPropertyDesc> properties;
  std::vector<TObjectDesc> children;
};

// Parses a description; raises EReadError naming the source and line on any fault. Nesting is
// limited so a hostile file cannot exhaust the stack.
TObjectDesc ParseDescription(std::string_view text, const std::string& sourceName);

// Writes a description back in the same syntax.
std::string FormatDescription(const TObjectDesc& object);
std::string FormatValue(const TPropertyValue& value);

// Helpers for the skin controls' tests: a temporary current directory, small BMP files written
// into it, and a shown form on the recording backend to put controls on.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/skin_classes.h"
#include "platform/core/application.h"
#include "platform/core/class_registry.h"
#include "platform/core/form.h"
#include "platform/core/graphics/color.h"
#include "platform/core/standard_classes.h"
#include "platform/testing/test_backend.h"

namespace skin_test {

// An uncompressed bottom-up BMP of one colour: 24-bit, or 8-bit with a two-entry palette.
inline std::vector<unsigned char> BmpBytes(int w, int h, TColor color, int bits = 24) {
  const int stride = bits == 24 ? (w * 3 + 3) / 4 * 4 : (w + 3) / 4 * 4;
  const int palette = bits == 8 ? 2 * 4 : 0;
  const int offset = 14 + 40 + palette;
  const int size = offset + stride * h;
  std::vector<unsigned char> b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const unsigned char r = color & 0xFF, g = color >> 8 & 0xFF, bl = color >> 16 & 0xFF;
  b.push_back('B');
  b.push_back('M');
  put(size, 4), put(0, 4), put(offset, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(bits, 2), put(0, 4), put(stride * h, 4);
  put(2835, 4), put(2835, 4), put(bits == 8 ? 2 : 0, 4), put(0, 4);
  if (bits == 8) put(bl | g << 8 | r << 16, 4), put(0, 4);
  for (int y = 0; y < h; ++y) {
    const std::size_t row = b.size();
    for (int x = 0; x < w; ++x) {
      if (bits == 24)
        b.push_back(bl), b.push_back(g), b.push_back(r);
      else
        b.push_back(0);
    }
    b.resize(row + stride, 0);
  }
  return b;
}

inline void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteBmp(const std::string& name, int w, int h, TColor color, int bits = 24) {
  WriteFile(name, BmpBytes(w, h, color, bits));
}

// A file that exists but is no readable bitmap.
inline void WriteDamaged(const std::string& name) { WriteFile(name, {'B', 'M', 1, 2, 3}); }

// Runs the test in a fresh, empty current directory and goes back afterwards.
class TempCurrentDir {
 public:
  TempCurrentDir() : previous_(std::filesystem::current_path()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("skin-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~TempCurrentDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  TempCurrentDir(const TempCurrentDir&) = delete;
  TempCurrentDir& operator=(const TempCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

constexpr TColor kFormColor = RGB(10, 20, 30);
constexpr std::uint32_t kFormPixel = 0x0A141E;  // as the window reports it, 0x00RRGGBB

// The classes a description of the skin's controls may name.
inline TClassRegistry SkinClasses() {
  TClassRegistry classes;
  RegisterStandardClasses(classes);
  RegisterSkinClasses(classes);
  return classes;
}

// An application with a shown, active 300 x 200 main form.
struct ShownForm {
  ShownForm() {
    app.SetTitle("Skin");
    app.CreateForm(form);
    form->SetBounds(0, 0, 300, 200);
    form->SetColor(kFormColor);
    form->Show();
    window = backend.LastWindow();
  }
  TestBackend backend;
  TApplication app{backend};
  TForm* form = nullptr;
  TestWindow* window = nullptr;
};

}  // namespace skin_test

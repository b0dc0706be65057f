#include "platform/gtk/renderer_kind.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
  const std::string name = Lower(renderer);
  if (name.find_first_not_of(" \t") == std::string::npos) return true;
  // GL renderer strings carry the rasterizer's name among other words: "llvmpipe (LLVM 15.0.6,
  // 256 bits)", "zink (llvmpipe ...)", "Software Rasterizer", "D3D12 (Microsoft Basic Render
  // Driver)".
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe",
                           "basic render driver"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  // Kernel drivers' names stand alone, and only these two have no GPU behind them.
  return name == "vgem" || name == "vkms";
}

RenderingPolicy RenderingPolicyFor(std::string_view renderer) {
  const bool gpu = !IsSoftwareRenderer(renderer);
  return {.hardwareAcceleration = gpu, .dmabufRenderer = gpu};
}

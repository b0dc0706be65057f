#include "platform/gtk/renderer_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(RendererKind, SoftwareRenderersByTheNamesTheirDriversGive) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      // What EGL or GL_RENDERER says for Mesa's software rasterizers.
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"swrast", true},
      {"Software Rasterizer", true},
      {"Mesa X11 SWRAST", true},
      {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
      {"lavapipe", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      // No GL at all.
      {"", true},
      {"  ", true},
      // Kernel drivers of virtual GPUs with no renderer behind them.
      {"vgem", true},
      {"vkms", true},
      // GPUs, by their GL renderer strings and by their kernel drivers' names.
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"NV136", false},
      {"virgl (Intel(R) UHD Graphics 620 (KBL GT2))", false},
      {"D3D12 (NVIDIA GeForce RTX 3060)", false},
      {"Mali-G52 (Panfrost)", false},
      {"V3D 4.2", false},
      {"i915", false},
      {"amdgpu", false},
      {"nvidia", false},
      {"DRM device", false},
      // A kernel driver's name only counts whole: this is a GPU's renderer.
      {"vgem-like GPU 9000", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << '"' << c.renderer << '"';
    const RenderingPolicy policy = RenderingPolicyFor(c.renderer);
    EXPECT_EQ(policy.hardwareAcceleration, !c.software) << c.renderer;
    EXPECT_EQ(policy.dmabufRenderer, !c.software) << c.renderer;
  }
}

}  // namespace

// Which way of drawing suits the machine's GL renderer, decided from the name its driver gives.
#pragma once

#include <string_view>

// Whether a renderer, named as its driver reports it, draws in software: Mesa's llvmpipe,
// softpipe and swrast (also under zink), Windows' Basic Render Driver under WSL, the kernel's
// virtual GPUs without a renderer of their own (vgem, vkms), and an empty name, which stands for
// no GL at all. Any other name is a GPU's.
bool IsSoftwareRenderer(std::string_view renderer);

// How the pages are drawn for a renderer. On a software renderer, GL compositing and WebKit's
// DMA-BUF renderer cost start-up time, memory and idle CPU that painting without them does not;
// on a GPU, WebKit's own defaults (its hardware-acceleration policy left as it comes, which
// WebKitGTK 2.50 reports as "always", and the DMA-BUF renderer) do the work on the GPU that they
// are tuned for.
struct RenderingPolicy {
  bool hardwareAcceleration = false;  // false: WebKit's policy "never"; true: WebKit's own
  bool dmabufRenderer = false;
};
RenderingPolicy RenderingPolicyFor(std::string_view renderer);

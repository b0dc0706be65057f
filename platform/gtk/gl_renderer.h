// The GL renderer this machine offers, read cheaply at start-up.
#pragma once

#include <string>

// The machine's best GL renderer as its driver names it, read from EGL's list of devices without
// making a GL context (about 1 ms, where a context to ask for GL_RENDERER takes 45 to 60 ms on
// Mesa's llvmpipe): the renderer's own name where EGL gives it (EGL_EXT_device_query_name),
// "swrast" for Mesa's software device, else the kernel driver's name (i915, amdgpu, nvidia ...)
// of a GPU's device. A GPU's device comes before the software one. Mesa's own switches to
// software (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER) win, as they do for WebKit's drawing. Empty
// when EGL lists no device.
std::string MachineGlRenderer();

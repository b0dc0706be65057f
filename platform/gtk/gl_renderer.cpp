/*
 * Names the GL renderer in three stages, each tried only when the one before gave no answer.
 * Environment switches to software come first, then a check that EGL can list devices at all, then
 * a walk over those devices. Each device is named from its own extension list, with sysfs
 * supplying the kernel driver where EGL has no better name. An empty string means "unknown"
 * throughout.
 */
#include "platform/gtk/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/renderer_kind.h"

namespace {

// Compares whole space-separated names, so EGL_EXT_device_drm is not found in a list holding only
// EGL_EXT_device_drm_render_node.
bool HasExtension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// The name of the kernel driver behind a device file, as sysfs links it.
std::string KernelDriverOf(const char* deviceFile) {
  struct stat status {};
  if (deviceFile == nullptr || stat(deviceFile, &status) != 0 || !S_ISCHR(status.st_mode))
    return {};
  // Device numbers 226:0 give /sys/dev/char/226:0/device/driver, a link whose last path component
  // is the driver's name.
  const std::string link = "/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" +
                           std::to_string(minor(status.st_rdev)) + "/device/driver";
  const GCharPtr target(g_file_read_link(link.c_str(), nullptr));
  if (!target) return {};
  const GCharPtr name(g_path_get_basename(target.get()));
  return name.get();
}

std::string DeviceName(EGLDeviceEXT device, PFNEGLQUERYDEVICESTRINGEXTPROC queryString) {
  const char* extensions = queryString(device, EGL_EXTENSIONS);
  if (HasExtension(extensions, "EGL_EXT_device_query_name")) {
    if (const char* renderer = queryString(device, EGL_RENDERER_EXT); renderer && *renderer)
      return renderer;
  }
  if (HasExtension(extensions, "EGL_MESA_device_software")) return "swrast";
  if (HasExtension(extensions, "EGL_EXT_device_drm")) {
    std::string driver = KernelDriverOf(queryString(device, EGL_DRM_DEVICE_FILE_EXT));
    // A GPU's device whose driver sysfs does not show is a GPU all the same.
    return driver.empty() ? "DRM device" : driver;
  }
  return {};
}

}  // namespace

std::string MachineGlRenderer() {
  if (const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
      forced && *forced && std::strcmp(forced, "0") != 0 && std::strcmp(forced, "false") != 0)
    return "swrast";
  // A hardware driver named here is passed over, and the device list decides.
  if (const char* gallium = g_getenv("GALLIUM_DRIVER");
      gallium && *gallium && IsSoftwareRenderer(gallium))
    return gallium;

  // Without client extensions EGL returns null here, which counts as an empty list.
  if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_enumeration"))
    return {};
  const auto queryDevices =
      reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  const auto queryString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
      eglGetProcAddress("eglQueryDeviceStringEXT"));
  EGLint count = 0;
  // With no array to fill, this call only asks for the count.
  if (!queryDevices || !queryString || !queryDevices(0, nullptr, &count) || count <= 0) return {};
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  if (!queryDevices(count, devices.data(), &count)) return {};
  // The second call may fill fewer entries than it was offered.
  devices.resize(static_cast<std::size_t>(count));

  std::string software;
  for (EGLDeviceEXT device : devices) {
    std::string name = DeviceName(device, queryString);
    if (name.empty()) continue;
    // The first hardware name ends the search: swrast, then i915, gives i915.
    if (!IsSoftwareRenderer(name)) return name;
    if (software.empty()) software = std::move(name);
  }
  return software;
}

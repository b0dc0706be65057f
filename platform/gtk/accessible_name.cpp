#include "platform/gtk/accessible_name.h"

#include <atk/atk.h>

namespace {

std::string& ApplicationName() {
  static std::string name;
  return name;
}

const gchar* NameOfRoot(AtkObject*) { return ApplicationName().c_str(); }

}  // namespace

void NameAccessibleApplication(const std::string& name) {
  if (name.empty()) return;
  AtkObject* root = atk_get_root();
  if (root == nullptr) return;
  ApplicationName() = name;
  // GTK's root answers its name from the program name on every call, past a name set on it, so
  // its class answers instead. The class is the root's alone: GTK makes one root a process.
  ATK_OBJECT_GET_CLASS(root)->get_name = NameOfRoot;
  atk_object_set_name(root, name.c_str());
}

#include "platform/gtk/message_language.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <clocale>

#include "platform/gtk/executable_path.h"

std::string CatalogueFolderFor(const std::string& executable, const std::string& installed) {
  const auto slash = executable.find_last_of('/');
  if (slash == std::string::npos) return {};
  const std::string folder = executable.substr(0, slash + 1);
  std::string beside = folder + "locale";
  if (g_file_test(beside.c_str(), G_FILE_TEST_IS_DIR)) return beside;
  return folder + installed;
}

void SetUpMessageLanguage(const char* domain, const std::string& installed_from_bundle) {
  gtk_disable_setlocale();
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // The browser's helper processes read the environment again: they make the same choice,
    // quietly too. Still at start-up, with no other thread to read the environment meanwhile.
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
      g_setenv("LC_ALL", "C.UTF-8", TRUE);
    } else {
      std::setlocale(LC_ALL, "C");
      g_setenv("LC_ALL", "C", TRUE);
    }
  }
  const std::string folder = CatalogueFolderFor(ReadExecutablePath(), installed_from_bundle);
  // Without a folder gettext looks in the system's, where a catalogue of ours may be too.
  if (!folder.empty()) bindtextdomain(domain, folder.c_str());
  bind_textdomain_codeset(domain, "UTF-8");
  // The default domain, where GLib looks up the descriptions of the program's options.
  textdomain(domain);
}

#include "reader/manual.h"

#include <gio/gio.h>
#include <stdlib.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/glib_ptr.h"

namespace fs = std::filesystem;

namespace {

bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Alnum(char c) { return Lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// "de_AT.UTF-8@euro" without its codeset and modifier: "de_AT".
std::string WithoutCodeset(std::string_view name) {
  return std::string(name.substr(0, name.find_first_of(".@")));
}

// A language ICU knows by its ISO 639 code: "de", "fa", "fil"; not "api" or "img".
bool KnownLanguage(std::string_view code) {
  for (const char* const* language = uloc_getISOLanguages(); *language != nullptr; ++language)
    if (code == *language) return true;
  return false;
}

// "de", "pt_BR", "pt-BR", "zh_Hans", "sr-Latn": a known language, then at most one region or
// script of two to eight letters or digits.
bool LanguageName(std::string_view name) {
  const std::size_t sep = name.find_first_of("_-");
  const std::string_view code = name.substr(0, sep);
  if (code.size() < 2 || code.size() > 3 || !std::all_of(code.begin(), code.end(), Lower))
    return false;
  if (sep != std::string_view::npos) {
    const std::string_view rest = name.substr(sep + 1);
    if (rest.size() < 2 || rest.size() > 8 || !std::all_of(rest.begin(), rest.end(), Alnum))
      return false;
  }
  return KnownLanguage(code);
}

// Names compared as locales are: without case, "-" as "_".
std::string Normalised(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '-') c = '_';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A language folder's start page: a Help.html or index.html file.
bool HasStartPage(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kHelpPage, error) ||
         fs::is_regular_file(folder / kIndexPageName, error);
}

// Whether the manual's root has a start page of its own, as StartPageOf takes one: a Help.html
// not known to be missing (one that cannot be looked at counts), or an index.html file.
bool RootHasStartPage(const fs::path& folder) {
  std::error_code error;
  return fs::status(folder / kHelpPage, error).type() != fs::file_type::not_found ||
         fs::is_regular_file(folder / kIndexPageName, error);
}

}  // namespace

std::string StartPageOf(const std::string& folder) {
  std::error_code error;
  // Only a Help.html known to be missing gives way: one that cannot be looked at stays.
  const fs::file_status help = fs::status(fs::path(folder) / kHelpPage, error);
  if (help.type() != fs::file_type::not_found) return std::string(kHelpPage);
  if (fs::is_regular_file(fs::path(folder) / kIndexPageName, error))
    return std::string(kIndexPageName);
  return std::string(kHelpPage);
}

std::vector<std::string> ReaderLanguages(const std::function<const char*(const char*)>& getenv) {
  const auto read = [&](const char* name) -> std::string_view {
    const char* value = getenv ? getenv(name) : std::getenv(name);
    return value != nullptr ? value : "";
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = read(name);
    if (!locale.empty()) break;
  }
  // gettext reads LANGUAGE only outside the C locale (which an unset locale is).
  const bool c_locale = locale.empty() || locale == "C" || locale == "POSIX";
  std::string_view list = read("LANGUAGE");
  if (c_locale || list.empty()) list = locale;
  std::vector<std::string> languages;
  const auto add = [&](std::string name) {
    if (!name.empty() && name != "C" && name != "POSIX" &&
        std::find(languages.begin(), languages.end(), name) == languages.end())
      languages.push_back(std::move(name));
  };
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string name = WithoutCodeset(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    add(name);
    add(name.substr(0, name.find('_')));
  }
  return languages;
}

std::vector<std::string> LanguageFoldersOf(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code type_error;
    if (LanguageName(name) && entry->is_directory(type_error) && HasStartPage(entry->path()))
      found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string ChooseLanguageFolder(const std::vector<std::string>& reader_languages,
                                 const std::vector<std::string>& folders) {
  for (const std::string& wanted : reader_languages)
    for (const std::string& folder : folders)
      if (Normalised(folder) == Normalised(wanted)) return folder;
  return {};
}

std::string DefaultLanguageFolder(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (Normalised(folder) == "en") return folder;
  for (const std::string& folder : folders)
    if (Normalised(folder).starts_with("en_")) return folder;
  return folders.empty() ? std::string() : folders.front();
}

std::string ManualBusName(std::string_view application_id, const std::string& folder) {
  char* resolved = realpath(folder.c_str(), nullptr);
  const std::string path = resolved != nullptr ? resolved : folder;
  free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  const GCharPtr digest(g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(path.data()), path.size()));
  // An element may not begin with a digit.
  const std::string id = std::string(application_id) + ".m" + std::string(digest.get(), 16);
  return g_application_id_is_valid(id.c_str()) ? id : std::string();
}

Manual::Manual(std::string folder, const std::vector<std::string>& reader_languages)
    : folder_(std::move(folder)),
      languages_(LanguageFoldersOf(folder_)),
      root_start_page_(StartPageOf(folder_)) {
  language_ = ChooseLanguageFolder(reader_languages, languages_);
  // Else the manual's own start page as it always was; a manual of language folders alone opens
  // one of them.
  if (language_.empty() && !RootHasStartPage(folder_))
    language_ = DefaultLanguageFolder(languages_);
  start_page_ = language_.empty() ? root_start_page_ : language_ + "/" + StartPageOf(PagesFolder());
}

Manual Manual::BesideExecutable(std::string_view executable_path,
                                const std::vector<std::string>& reader_languages) {
  const std::size_t slash = executable_path.find_last_of('/');
  if (slash == std::string_view::npos) return Manual("/nonexistent/Help", reader_languages);
  return Manual(std::string(executable_path.substr(0, slash + 1)) + std::string(kHelpFolderName),
                reader_languages);
}

std::string Manual::PagesFolder() const {
  return language_.empty() ? folder_ : folder_ + "/" + language_;
}

std::vector<std::string> Manual::OtherLanguagesFolders() const {
  return language_.empty() ? languages_ : std::vector<std::string>();
}

search::SharedIndex& Manual::Index() const {
  return indexes_->Of(PagesFolder(), Prebuilt(), OtherLanguagesFolders());
}

search::SharedIndex& Manual::RootIndex() const {
  return indexes_->Of(folder_, {search::PrebuiltIndexPathFor(folder_), ""});
}

search::PrebuiltSource Manual::Prebuilt() const {
  return {search::PrebuiltIndexPathFor(folder_), language_.empty() ? "" : language_ + "/"};
}

void Manual::StopIndexes() const { indexes_->StopAll(); }

std::string Manual::StartPageInPages() const {
  return language_.empty() ? start_page_ : start_page_.substr(language_.size() + 1);
}

std::string Manual::PathInFolder(std::string_view pages_path) const {
  if (language_.empty()) return std::string(pages_path);
  return pages_path.empty() ? language_ : language_ + "/" + std::string(pages_path);
}

bool Manual::InLanguageFolder(std::string_view folder_path) const {
  const std::string_view first = folder_path.substr(0, folder_path.find('/'));
  return first.size() < folder_path.size() &&
         std::find(languages_.begin(), languages_.end(), first) != languages_.end();
}

std::string Manual::BusName(std::string_view application_id) const {
  if (application_id.empty()) return {};
  return ManualBusName(application_id, PagesFolder());
}

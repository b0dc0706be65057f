// The manual the viewer shows: the Help folder beside the executable, made once where the program
// starts and asked by everything that needs the manual (the window's start page, the origin, the
// topics, the search, the not-found page, --list-topics, the name on the session bus). Plain C++
// on GLib, without GTK, so that tables of cases reach it.
//
// A manual may hold one folder a language (Help/de/, Help/fa/, Help/pt_BR/, each with a start
// page of its own). The reader's language is chosen once, when the manual is made: the first of
// the reader's languages the manual has, else the manual's own start page at its root, else (a
// manual of language folders only) English when it has it, else the first folder by name. A
// manual without language folders is its root, as it always was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/search/index_holder.h"

// The manual's folder beside the application folder, and its start pages: Help.html as the
// window always showed it, index.html as most documentation tools (MkDocs, Doxygen, Sphinx)
// write it.
inline constexpr std::string_view kHelpFolderName = "Help";
inline constexpr std::string_view kHelpPage = "Help.html";
inline constexpr std::string_view kIndexPageName = "index.html";

class Manual {
 public:
  // `folder`: the Help folder, absolute, without a final "/"; `reader_languages`: the reader's
  // languages, most wanted first (ReaderLanguages()). Looks at the folder once, here.
  Manual(std::string folder, const std::vector<std::string>& reader_languages);
  // The Help folder beside the executable at `executable_path` (absolute): a folder that does
  // not exist when the path has no folder, so that nothing is served then.
  static Manual BesideExecutable(std::string_view executable_path,
                                 const std::vector<std::string>& reader_languages);

  // The whole Help folder, which the origin serves (links between languages keep working).
  const std::string& Folder() const { return folder_; }
  // The language folder chosen ("de", "pt_BR"), or empty for the manual's root.
  const std::string& Language() const { return language_; }
  // Every language folder the manual has, by name.
  const std::vector<std::string>& Languages() const { return languages_; }
  // Where the topics, --list-topics and the search look: the language's folder, else Folder().
  std::string PagesFolder() const;

  // The start page's path within Folder(): "Help.html", "index.html", "de/index.html".
  const std::string& StartPage() const { return start_page_; }
  // The same within PagesFolder(), the form the topics' and the search's paths take.
  std::string StartPageInPages() const;
  // The root's own start page within Folder(), whatever the language: the fallback of a topic.
  const std::string& RootStartPage() const { return root_start_page_; }

  // A path within PagesFolder() as a path within Folder().
  std::string PathInFolder(std::string_view pages_path) const;
  // Whether a path within Folder() lies in one of the language folders.
  bool InLanguageFolder(std::string_view folder_path) const;

  // The name a running viewer of this manual has on the session bus, for the bundle's application
  // id: ManualBusName of PagesFolder(), so that a reader's launch meets the viewer of the same
  // language. Empty without a valid id.
  std::string BusName(std::string_view application_id) const;

  // The folders of PagesFolder() that hold another reader's pages: for a reader of the root's
  // language, the manual's language folders; else none.
  std::vector<std::string> OtherLanguagesFolders() const;

  // The one index of the reader's pages (PagesFolder() without OtherLanguagesFolders()) that the
  // whole-manual search and the topics share, made at its first use and kept for the process;
  // copies of this manual share it.
  search::SharedIndex& Index() const;
  // The index of the whole Help folder, for a topic the reader's language folder lacks; the same
  // as Index() in a manual without language folders.
  search::SharedIndex& RootIndex() const;
  // Where the prebuilt index of PagesFolder()'s pages may lie: in Help.index beside the Help
  // folder, which holds the whole folder's (reader/search/prebuilt_index.h); an index of the
  // reader's pages leaves out its records of OtherLanguagesFolders() too.
  search::PrebuiltSource Prebuilt() const;
  // Ends the indexes' threads at once; what is asked of them later is never answered. For the
  // program's end, whoever else still holds the manual (a topic's look-up holds it while its
  // index works, so its last owner never goes on the index's own thread while main holds one).
  void StopIndexes() const;

 private:
  std::string folder_;
  std::vector<std::string> languages_;
  std::string language_;
  std::string start_page_;
  std::string root_start_page_;
  std::shared_ptr<search::IndexHolder> indexes_ = std::make_shared<search::IndexHolder>();
};

// The start page of one folder: "Help.html" unless a look tells it is missing and an "index.html"
// file is there instead; with neither, "Help.html" (the pane says it is missing). A Help.html that
// cannot be looked at (no permission on the folder) stays, so the pane says what is wrong with it.
std::string StartPageOf(const std::string& folder);

// The reader's languages in the order gettext reads them: LANGUAGE (a list between colons),
// unless the locale is C, then LC_ALL, LC_MESSAGES, LANG, the first that is set; each without its
// codeset and modifier ("de_AT.UTF-8@euro" is "de_AT") and followed by its language alone ("de").
// `getenv` reads the environment (tests give their own).
std::vector<std::string> ReaderLanguages(
    const std::function<const char*(const char*)>& getenv = nullptr);

// The language folders of `folder`: folders named as a language is ("de", "fa", "pt_BR", "pt-BR",
// "zh_Hans"; the language one known to ICU) that hold a start page of their own, by name.
std::vector<std::string> LanguageFoldersOf(const std::string& folder);

// Of the manual's language folders, the one for the first of the reader's languages it has (names
// compared without case, "-" as "_"); empty for none.
std::string ChooseLanguageFolder(const std::vector<std::string>& reader_languages,
                                 const std::vector<std::string>& folders);

// Of a manual of language folders only, the one it opens when the reader's languages are none of
// them: English ("en", else the first "en_*"), else the first by name. Empty for none.
std::string DefaultLanguageFolder(const std::vector<std::string>& folders);

// The name on the bus of a manual's folder: the bundle's application id, ".m" and the first 16 hex
// digits of the SHA-256 digest of the folder's resolved path. Two products (two ids) or two
// manuals (two folders) never share it; the same folder reached through a symbolic link does.
// Empty when the id cannot begin a valid application id.
std::string ManualBusName(std::string_view application_id, const std::string& folder);

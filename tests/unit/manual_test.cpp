// The manual: its start page, the reader's languages as gettext reads them, and which language
// folder a manual opens in.
#include "reader/manual.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reader/search/manual_index.h"
#include "reader/search/prebuilt_index.h"
#include "reader/search/shared_index.h"
#include "reader/topic_pages.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// A temporary folder, named with blanks and non-Latin letters, gone at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "mv-manual-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

void Write(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<p>page</p>";
}

TEST(StartPageOf, IsHelpHtmlUnlessOnlyAnIndexPageIsThere) {
  const Scratch scratch;
  const struct {
    const char* name;
    std::function<void(const fs::path& help)> make;
    std::string page;
  } cases[] = {
      {"Help.html only", [](const fs::path& h) { Write(h / "Help.html"); }, "Help.html"},
      {"both",
       [](const fs::path& h) {
         Write(h / "Help.html");
         Write(h / "index.html");
       },
       "Help.html"},
      {"index.html only", [](const fs::path& h) { Write(h / "index.html"); }, "index.html"},
      {"neither", [](const fs::path& h) { Write(h / "start.html"); }, "Help.html"},
      {"no Help folder", [](const fs::path& h) { fs::remove(h); }, "Help.html"},
      {"index.html is a folder", [](const fs::path& h) { fs::create_directory(h / "index.html"); },
       "Help.html"},
      {"Help.html a dangling link",
       [](const fs::path& h) {
         fs::create_symlink("gone.html", h / "Help.html");
         Write(h / "index.html");
       },
       "index.html"},
      {"index.html a link to a page",
       [](const fs::path& h) {
         Write(h / "start.html");
         fs::create_symlink("start.html", h / "index.html");
       },
       "index.html"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path help = scratch.Root() / ("Mänual ü " + std::to_string(n++)) / "Help";
    fs::create_directories(help);
    c.make(help);
    EXPECT_EQ(StartPageOf(help.string()), c.page) << c.name;
    // Without language folders the manual's start page is the folder's, whatever the reader's
    // language.
    const Manual manual(help.string(), {"de_DE", "de"});
    EXPECT_EQ(manual.StartPage(), c.page) << c.name;
    EXPECT_EQ(manual.Language(), "") << c.name;
    EXPECT_EQ(manual.PagesFolder(), help.string()) << c.name;
  }
}

TEST(ReaderLanguages, FollowGettextsOrderWithEachLanguageAfterItsRegion) {
  const struct {
    std::map<std::string, std::string> env;
    Strings languages;
  } cases[] = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
      {{{"LANG", "de_AT"}}, {"de_AT", "de"}},
      {{{"LANG", "it_IT.UTF-8"}, {"LC_MESSAGES", "fa_IR.UTF-8"}}, {"fa_IR", "fa"}},
      {{{"LANG", "it_IT"}, {"LC_MESSAGES", "fa_IR"}, {"LC_ALL", "pt_BR.UTF-8"}}, {"pt_BR", "pt"}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "it:fa"}}, {"it", "fa"}},
      {{{"LANG", "sr_RS.UTF-8@latin"}, {"LANGUAGE", "de_AT:de:fa_IR"}},
       {"de_AT", "de", "fa_IR", "fa"}},
      // In the C locale gettext leaves LANGUAGE aside.
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
      {{{"LANGUAGE", "de"}}, {}},
      {{{"LANG", "POSIX"}}, {}},
      {{{"LANG", "de_DE"}, {"LANGUAGE", ""}}, {"de_DE", "de"}},
      {{{"LANG", "de_DE"}, {"LANGUAGE", "::fa"}}, {"fa"}},
  };
  for (const auto& c : cases) {
    const Strings got = ReaderLanguages([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found != c.env.end() ? found->second.c_str() : nullptr;
    });
    std::string env;
    for (const auto& [name, value] : c.env) env.append(name).append("=").append(value).append(" ");
    EXPECT_EQ(got, c.languages) << env;
  }
}

TEST(ChooseLanguageFolder, TheFirstOfTheReadersLanguagesTheManualHas) {
  const Strings manual = {"de", "fa", "pt_BR", "zh-Hans"};
  const struct {
    Strings reader;
    std::string folder;
  } cases[] = {
      {{"de_DE", "de"}, "de"},       {{"de_AT", "de"}, "de"},
      {{"it", "fa"}, "fa"},          {{"it_IT", "it"}, ""},
      {{"pt_BR", "pt"}, "pt_BR"},    {{"pt_PT", "pt"}, ""},  // Brazilian is not every Portuguese
      {{"PT-br"}, "pt_BR"},          {{"zh_Hans", "zh"}, "zh-Hans"},
      {{"fa_IR", "fa", "de"}, "fa"}, {{}, ""},
  };
  for (const auto& c : cases) {
    std::string reader;
    for (const auto& r : c.reader) reader += r + ":";
    EXPECT_EQ(ChooseLanguageFolder(c.reader, manual), c.folder) << reader;
  }
  EXPECT_EQ(DefaultLanguageFolder({"de", "en", "fa"}), "en");
  EXPECT_EQ(DefaultLanguageFolder({"de", "en_GB", "fa"}), "en_GB");
  EXPECT_EQ(DefaultLanguageFolder({"de", "fa"}), "de");
  EXPECT_EQ(DefaultLanguageFolder({}), "");
}

// A manual with English at its root and folders of other languages, and one of language folders
// only: where each reader starts, and where its topics and search look.
TEST(Manual, OpensInTheReadersLanguageElseAtItsRootElseEnglishElseTheFirst) {
  const Scratch scratch;
  const fs::path help = scratch.Root() / "Hilfe ü" / "Help";
  Write(help / "Help.html");
  Write(help / "de" / "index.html");
  Write(help / "fa" / "Help.html");
  Write(help / "pt_BR" / "index.html");
  Write(help / "api" / "index.html");  // no language: a folder of the manual
  Write(help / "es" / "leer.html");    // no start page of its own
  fs::create_directories(help / "fr");
  Write(help / "en.html");
  EXPECT_EQ(LanguageFoldersOf(help.string()), (Strings{"de", "fa", "pt_BR"}));

  const struct {
    Strings reader;
    std::string language, start;
  } cases[] = {
      {{"de_DE", "de"}, "de", "de/index.html"},
      {{"it", "fa"}, "fa", "fa/Help.html"},
      {{"it_IT", "it"}, "", "Help.html"},
      {{"es"}, "", "Help.html"},
      {{"pt_BR", "pt"}, "pt_BR", "pt_BR/index.html"},
      {{}, "", "Help.html"},
  };
  for (const auto& c : cases) {
    const Manual manual(help.string(), c.reader);
    EXPECT_EQ(manual.Language(), c.language) << c.start;
    EXPECT_EQ(manual.StartPage(), c.start);
    EXPECT_EQ(manual.RootStartPage(), "Help.html");
    EXPECT_EQ(manual.PagesFolder(),
              c.language.empty() ? help.string() : (help / c.language).string());
  }

  const Manual german(help.string(), {"de"});
  EXPECT_EQ(german.StartPageInPages(), "index.html");
  EXPECT_EQ(german.PathInFolder("install.html"), "de/install.html");
  EXPECT_TRUE(german.InLanguageFolder("fa/Help.html"));
  EXPECT_FALSE(german.InLanguageFolder("api/index.html"));
  EXPECT_FALSE(german.InLanguageFolder("de"));
  // The German reader's viewer is another than the root's, and than the Persian one's.
  const Manual root(help.string(), {});
  EXPECT_NE(german.BusName("org.example.Viewer"), root.BusName("org.example.Viewer"));
  EXPECT_EQ(german.BusName("org.example.Viewer"),
            ManualBusName("org.example.Viewer", (help / "de").string()));
  EXPECT_EQ(root.BusName("org.example.Viewer"), ManualBusName("org.example.Viewer", help.string()));
  EXPECT_EQ(root.BusName(""), "");

  // Language folders only: English when there is one, else the first by name.
  const fs::path only = scratch.Root() / "only" / "Help";
  Write(only / "fa" / "index.html");
  Write(only / "de" / "index.html");
  EXPECT_EQ(Manual(only.string(), {"it"}).StartPage(), "de/index.html");
  EXPECT_EQ(Manual(only.string(), {"fa"}).StartPage(), "fa/index.html");
  Write(only / "en" / "Help.html");
  EXPECT_EQ(Manual(only.string(), {"it"}).StartPage(), "en/Help.html");
  EXPECT_EQ(Manual(only.string(), {"it"}).Language(), "en");
  // A root start page, even index.html, comes before any language folder.
  Write(only / "index.html");
  EXPECT_EQ(Manual(only.string(), {"it"}).StartPage(), "index.html");
}

void WriteWithId(const fs::path& file, const std::string& id) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<title>t</title><p id=\"" << id << "\">text</p>";
}

// A bare id opens the manual's real start page when that holds it (index.html too), the reader's
// language before the root, and the root's own pages before another language's.
TEST(PageHoldingId, PrefersTheStartPageAndTheReadersLanguage) {
  const Scratch scratch;
  const fs::path index_manual = scratch.Root() / "index" / "Help";
  WriteWithId(index_manual / "index.html", "both");
  WriteWithId(index_manual / "a.html", "both");
  WriteWithId(index_manual / "b.html", "one");
  const Manual plain(index_manual.string(), {"de"});
  EXPECT_EQ(PageHoldingId(plain, "both"), "index.html");
  EXPECT_EQ(PageHoldingId(plain, "one"), "b.html");
  EXPECT_EQ(PageHoldingId(plain, "none"), "");

  const fs::path help = scratch.Root() / "languages" / "Help";
  WriteWithId(help / "Help.html", "start");
  WriteWithId(help / "x.html", "everywhere");
  WriteWithId(help / "root.html", "root-only");
  WriteWithId(help / "de" / "index.html", "start");
  WriteWithId(help / "de" / "long" / "page.html", "everywhere");
  WriteWithId(help / "fa" / "Help.html", "start");
  WriteWithId(help / "fa" / "p.html", "persian-only");
  WriteWithId(help / "fa" / "x.html", "root-only");
  const Manual german(help.string(), {"de"});
  EXPECT_EQ(PageHoldingId(german, "start"), "de/index.html");
  EXPECT_EQ(PageHoldingId(german, "everywhere"), "de/long/page.html");
  // What German lacks comes from the root, not from Persian, unless only Persian has it.
  EXPECT_EQ(PageHoldingId(german, "root-only"), "root.html");
  EXPECT_EQ(PageHoldingId(german, "persian-only"), "fa/p.html");
  const Manual root(help.string(), {"it"});
  EXPECT_EQ(PageHoldingId(root, "start"), "Help.html");
  EXPECT_EQ(PageHoldingId(root, "everywhere"), "x.html");
  // The root's reader looks among the root's own pages alone, as its search does.
  EXPECT_EQ(PageHoldingId(root, "persian-only"), "");
}

// The paths of the pages the manual's search finds for `query`, by path, and whether its index
// was the prebuilt one; with what the search said on standard error.
struct Searched {
  std::vector<std::string> paths;
  bool prebuilt = false;
  std::string said;
};

Searched SearchOf(const Manual& manual, const std::string& query) {
  // Shared with the index's thread, which may hold its request a moment after answering.
  auto results = std::make_shared<std::promise<search::SearchResults>>();
  auto prebuilt = std::make_shared<std::promise<bool>>();
  std::future<search::SearchResults> answer = results->get_future();
  std::future<bool> used = prebuilt->get_future();
  testing::internal::CaptureStderr();
  manual.Index().Search(query, {},
                        [results](search::SearchResults r) { results->set_value(std::move(r)); });
  manual.Index().Use(search::PageDepth::Full, [prebuilt](const search::ManualIndex& index) {
    prebuilt->set_value(index.UsesPrebuilt());
  });
  Searched searched;
  for (const search::SearchHit& hit : answer.get().hits) searched.paths.push_back(hit.path);
  std::sort(searched.paths.begin(), searched.paths.end());
  searched.prebuilt = used.get();
  searched.said = testing::internal::GetCapturedStderr();
  return searched;
}

// A reader of the root's language searches the root's pages, not the language folders' copies
// of them (nor through a link to one under another name); a German reader the German pages.
// Both use the prebuilt index of the whole folder, which still matches the pages each reads.
TEST(Manual, EachReaderSearchesTheirOwnLanguagesPagesAlone) {
  const Scratch scratch;
  const fs::path help = scratch.Root() / "Hand buch \u00fc" / "Help";
  const auto write = [&](const std::string& path, const std::string& body) {
    fs::create_directories((help / path).parent_path());
    std::ofstream(help / path) << "<title>" << path << "</title><p>" << body << "</p>";
  };
  write("Help.html", "Welcome.");
  write("install.html", "The gearwheel turns.");
  write("guide/more.html", "The gearwheel again.");
  write("de/index.html", "Willkommen.");
  write("de/install.html", "Das gearwheel dreht sich.");
  write("fa/Help.html", "gearwheel");
  write("fa/install.html", "gearwheel");
  fs::create_directory_symlink(help / "de", help / "deutsch");
  const Strings root_pages{"guide/more.html", "install.html"}, german_pages{"install.html"};

  for (const bool prebuilt : {false, true}) {
    SCOPED_TRACE(prebuilt ? "with a prebuilt index" : "without");
    if (prebuilt) {
      // As the install step writes it: of the whole Help folder.
      search::ManualIndex whole(help);
      whole.Refresh();
      std::string error;
      ASSERT_TRUE(whole.WritePrebuilt(search::PrebuiltIndexPathFor(help), &error)) << error;
      ASSERT_EQ(whole.PageCount(), 7u);
    }
    for (const Strings& reader : {Strings{"it_IT", "it"}, Strings{}}) {
      const Manual root(help.string(), reader);
      ASSERT_EQ(root.Language(), "");
      const Searched found = SearchOf(root, "gearwheel");
      EXPECT_EQ(found.paths, root_pages);
      EXPECT_EQ(found.prebuilt, prebuilt);
      EXPECT_EQ(found.said, "");
    }
    const Manual german(help.string(), {"de_DE", "de"});
    const Searched found = SearchOf(german, "gearwheel");
    EXPECT_EQ(found.paths, german_pages);
    EXPECT_EQ(found.prebuilt, prebuilt);
    EXPECT_EQ(found.said, "");
  }
}

TEST(Manual, BesideTheExecutable) {
  EXPECT_EQ(Manual::BesideExecutable("/opt/My Mänual/viewer", {}).Folder(), "/opt/My Mänual/Help");
  EXPECT_EQ(Manual::BesideExecutable("/viewer", {}).Folder(), "/Help");
  // Without a folder there is no manual to serve.
  EXPECT_FALSE(fs::exists(Manual::BesideExecutable("viewer", {}).Folder()));
  EXPECT_FALSE(fs::exists(Manual::BesideExecutable("", {}).Folder()));
}

}  // namespace

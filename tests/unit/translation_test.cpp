// The viewer's texts in the reader's language, from the catalogues the build compiles: the find
// bar's counts in each language's plural forms and digits, the search results page's language
// and direction, and the filling of a translated pattern.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/core/translate.h"
#include "reader/find_text.h"
#include "reader/page_language.h"
#include "reader/search/results_page.h"

namespace {

// Runs a test under a locale with the build's catalogues; skipped where the machine lacks the
// locale (scripts/install-deps.sh makes them).
class InLanguage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bindtextdomain(MV_TEXT_DOMAIN, MV_LOCALE_BUILD_DIR);
    bind_textdomain_codeset(MV_TEXT_DOMAIN, "UTF-8");
  }
  void TearDown() override {
    unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");
  }
  // False when the C library has no such locale.
  static bool Use(const char* locale, const char* language = nullptr) {
    if (language != nullptr) {
      setenv("LANGUAGE", language, 1);
    } else {
      unsetenv("LANGUAGE");
    }
    return std::setlocale(LC_ALL, locale) != nullptr;
  }
};

struct StatusCase {
  const char* locale;
  unsigned index, count;
  const char* expected;
};

TEST_F(InLanguage, FindStatusTakesEachLanguagesPluralFormsAndDigits) {
  const StatusCase cases[] = {
      {"de_DE.UTF-8", 0, 0, "Nicht gefunden"},
      {"de_DE.UTF-8", 0, 1, "1 Treffer"},
      {"de_DE.UTF-8", 0, 5, "5 Treffer"},
      {"de_DE.UTF-8", 3, 12, "3 von 12"},
      {"de_DE.UTF-8", 0, 1001, "Mehr als 1000 Treffer"},
      {"de_DE.UTF-8", 7, 1001, "7 von mehr als 1000"},
      // Persian has one form after a number, and its own digits.
      {"fa_IR.UTF-8", 0, 0, "پیدا نشد"},
      {"fa_IR.UTF-8", 0, 1, "۱ مورد"},
      {"fa_IR.UTF-8", 0, 25, "۲۵ مورد"},
      {"fa_IR.UTF-8", 3, 12, "۳ از ۱۲"},
      {"fa_IR.UTF-8", 2, 1001, "۲ از بیش از ۱۰۰۰"},
      // French counts 0 and 1 as one; Spanish only 1.
      {"fr_FR.UTF-8", 0, 1, "1 occurrence"},
      {"fr_FR.UTF-8", 0, 2, "2 occurrences"},
      {"es_ES.UTF-8", 0, 1, "1 coincidencia"},
      {"es_ES.UTF-8", 0, 2, "2 coincidencias"},
      // No catalogue for the language: English.
      {"C.UTF-8", 0, 1, "1 match"},
      {"C.UTF-8", 0, 2, "2 matches"},
      {"C.UTF-8", 0, 1001, "More than 1000 matches"},
      {"C.UTF-8", 3, 12, "3 of 12"},
  };
  for (const StatusCase& c : cases) {
    if (!Use(c.locale)) GTEST_SKIP() << "no locale " << c.locale << " on this machine";
    EXPECT_EQ(FindStatusText(c.index, c.count), c.expected)
        << c.locale << " " << c.index << " of " << c.count;
  }
}

TEST_F(InLanguage, LanguageListFallsBackToEnglishWhenNoneHasACatalogue) {
  if (!Use("de_DE.UTF-8", "tlh:xx")) GTEST_SKIP() << "no locale de_DE.UTF-8";
  EXPECT_EQ(FindStatusText(0, 2), "2 matches");
  EXPECT_EQ(ViewerPageLanguage().lang, "en");
  if (!Use("de_DE.UTF-8", "xx:fa")) GTEST_SKIP();
  EXPECT_EQ(ViewerPageLanguage().lang, "fa");  // the first in the list with a catalogue
}

TEST_F(InLanguage, ResultsPageSpeaksTheCataloguesLanguageInItsDirection) {
  search::SearchResults results;
  results.query = "<Druck>";
  results.hits.resize(2);
  results.hits[0].path = results.hits[1].path = "a.html";
  results.total = 2;
  results.pages_skipped = 1;
  const search::ResultLinks link{[](const search::SearchHit&) { return std::string("a.html"); },
                                 [](std::size_t) { return std::string("more.html"); }};

  if (!Use("fa_IR.UTF-8")) GTEST_SKIP() << "no locale fa_IR.UTF-8";
  std::string page = search::RenderResultsPage(results, link);
  EXPECT_NE(page.find("<html lang=\"fa\" dir=\"rtl\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<h1>نتایج جست\u200cوجو</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("۲ صفحه برای <q><bdi>&lt;Druck&gt;</bdi></q> پیدا شد."), std::string::npos)
      << page;
  EXPECT_NE(page.find("۱ صفحه خوانده نشد."), std::string::npos) << page;

  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "no locale de_DE.UTF-8";
  page = search::RenderResultsPage(results, link);
  EXPECT_NE(page.find("<html lang=\"de\" dir=\"ltr\">"), std::string::npos) << page;
  EXPECT_NE(page.find("2 Seiten für <q"), std::string::npos) << page;
  EXPECT_NE(page.find("1 Seite konnte nicht gelesen werden."), std::string::npos) << page;

  Use("C.UTF-8");
  results.hits.clear();
  results.total = 0;
  page = search::RenderResultsPage(results, link);
  EXPECT_NE(page.find("<html lang=\"en\" dir=\"ltr\">"), std::string::npos) << page;
  EXPECT_NE(page.find("No pages found for <q"), std::string::npos) << page;
}

TEST(FormatText, FillsOnlyItsOwnDirectives) {
  struct Case {
    const char* pattern;
    const char* expected;
  } const cases[] = {
      {"%s of %u", "a of b"},
      {"%2$s, then %1$s", "b, then a"},  // a translation that puts them the other way round
      {"100%% of %d", "100% of a"},
      {"%s %s %s", "a b "},            // a directive without an argument is left out
      {"%5s %x %n %", "%5s %x %n %"},  // anything else stays as written, never read as printf's
      {"%9$s.", "."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, {"a", "b"}), c.expected) << c.pattern;
}

}  // namespace

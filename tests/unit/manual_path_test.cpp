// Which file of the Help folder a URL of the manual's origin names, and which URL a file of the
// folder gets: by the URL alone, then on a real folder with links in and out of it.
#include "reader/manual_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Kind = ManualTarget::Kind;

struct MapCase {
  std::string uri;
  Kind kind;
  std::string path;
  bool trailing_slash;
  std::string query;
};

TEST(ManualPath, UrlsMapToPathsWithinTheFolderOrAreRefused) {
  const MapCase cases[] = {
      {"manual-viewer://help/Help.html", Kind::File, "Help.html", false, ""},
      {"manual-viewer://help/", Kind::File, "", true, ""},
      {"manual-viewer://help", Kind::File, "", false, ""},
      {"MANUAL-VIEWER://HELP/a.html", Kind::File, "a.html", false, ""},
      // Folders, with and without their final slash; empty segments and "." collapse.
      {"manual-viewer://help/guide/setup/", Kind::File, "guide/setup", true, ""},
      {"manual-viewer://help/guide/setup", Kind::File, "guide/setup", false, ""},
      {"manual-viewer://help//guide//./x.html", Kind::File, "guide/x.html", false, ""},
      {"manual-viewer://help/guide/.", Kind::File, "guide", true, ""},
      // Query and fragment go to the page, never into the lookup.
      {"manual-viewer://help/search.html?q=word", Kind::File, "search.html", false, "q=word"},
      {"manual-viewer://help/a.html#part?x", Kind::File, "a.html", false, ""},
      {"manual-viewer://help/guide/?q=a#b", Kind::File, "guide", true, "q=a"},
      // Escaped names: blanks, "#", "%", "?", non-Latin letters, bytes that are not UTF-8.
      {"manual-viewer://help/Seite%20zwei%20%C3%BC.html", Kind::File, "Seite zwei \xC3\xBC.html",
       false, ""},
      {"manual-viewer://help/a%23b%25c%3Fd.html", Kind::File, "a#b%c?d.html", false, ""},
      {"manual-viewer://help/%FF%FE/x.html", Kind::File, "\xFF\xFE/x.html", false, ""},
      {"manual-viewer://help/100%.html", Kind::File, "100%.html", false, ""},
      {"manual-viewer://help/%zz%4", Kind::File, "%zz%4", false, ""},
      // ".." inside the folder resolves; above it, plain or encoded, is refused.
      {"manual-viewer://help/guide/../a.html", Kind::File, "a.html", false, ""},
      {"manual-viewer://help/guide/..", Kind::File, "", true, ""},
      {"manual-viewer://help/../etc/passwd", Kind::Refused, "", false, ""},
      {"manual-viewer://help/%2e%2e/etc/passwd", Kind::Refused, "", false, ""},
      {"manual-viewer://help/.%2E/x", Kind::Refused, "", false, ""},
      {"manual-viewer://help/guide/../../x", Kind::Refused, "", false, ""},
      // An encoded slash or NUL would make a name no file can have: refused.
      {"manual-viewer://help/..%2Fetc%2Fpasswd", Kind::Refused, "", false, ""},
      {"manual-viewer://help/%2Fetc%2Fpasswd", Kind::Refused, "", false, ""},
      {"manual-viewer://help/a.html%00.png", Kind::Refused, "", false, ""},
      // Absolute paths, backslashes and overlong encodings stay names inside the folder.
      {"manual-viewer://help//etc/passwd", Kind::File, "etc/passwd", false, ""},
      {"manual-viewer://help/..\\..\\etc\\passwd", Kind::File, "..\\..\\etc\\passwd", false, ""},
      {"manual-viewer://help/%5C..%5C..%5Cetc", Kind::File, "\\..\\..\\etc", false, ""},
      {"manual-viewer://help/%C0%AE%C0%AE/etc", Kind::File, "\xC0\xAE\xC0\xAE/etc", false, ""},
      // The viewer's own pages.
      {"manual-viewer://viewer/search?q=x", Kind::ViewerPage, "search", false, "q=x"},
      {"Manual-Viewer://VIEWER/search", Kind::ViewerPage, "search", false, ""},
      {"manual-viewer://viewer/a/../search/", Kind::ViewerPage, "search", true, ""},
      {"manual-viewer://viewer/../x", Kind::Refused, "", false, ""},
      {"manual-viewer://viewers/search", Kind::Refused, "", false, ""},
      // A folder of the manual may have any name, that of the viewer's host included.
      {"manual-viewer://help/_viewer/search?q=x", Kind::File, "_viewer/search", false, "q=x"},
      {"manual-viewer://help/viewer/", Kind::File, "viewer", true, ""},
      // Other origins and schemes.
      {"manual-viewer://helper/a.html", Kind::Refused, "", false, ""},
      {"manual-viewer://help:80/a.html", Kind::Refused, "", false, ""},
      {"manual-viewer://help@evil/a.html", Kind::Refused, "", false, ""},
      {"file:///etc/passwd", Kind::Refused, "", false, ""},
      {"", Kind::Refused, "", false, ""},
  };
  for (const MapCase& c : cases) {
    const ManualTarget target = MapManualUri(c.uri);
    EXPECT_EQ(target.kind, c.kind) << c.uri;
    if (c.kind == Kind::Refused) continue;
    EXPECT_EQ(target.path, c.path) << c.uri;
    EXPECT_EQ(target.trailing_slash, c.trailing_slash) << c.uri;
    EXPECT_EQ(target.query, c.query) << c.uri;
  }
}

TEST(ManualPath, AFolderRedirectsToItsSlashKeepingQueryAndFragment) {
  EXPECT_EQ(MapManualUri("manual-viewer://help/guide/setup?q=a#b").with_slash,
            "manual-viewer://help/guide/setup/?q=a#b");
  EXPECT_EQ(MapManualUri("manual-viewer://help").with_slash, "manual-viewer://help/");
}

TEST(ManualPath, APathGetsAUrlThatMapsBackToIt) {
  const std::string paths[] = {"Help.html",         "Seite zwei \xC3\xBC.html", "a#b%c?d.html",
                               "\xFF\xFE/x y.html", "guide/setup/index.html",   ""};
  for (const std::string& path : paths) {
    const std::string uri = ManualUriForPath(path);
    EXPECT_EQ(uri.find_first_of(" #?\xFF"), std::string::npos) << uri;
    EXPECT_EQ(MapManualUri(uri).path, path) << uri;
  }
  EXPECT_EQ(ManualUriForPath("a b/\xC3\xBC.html"), "manual-viewer://help/a%20b/%C3%BC.html");
}

TEST(ManualPath, FileUrisInsideTheFolderBecomePathsWithinIt) {
  struct Case {
    std::string uri;
    bool inside;
    std::string path;
  };
  const std::string root = "/opt/M\xC3\xA4nual dir/Help";
  const Case cases[] = {
      {"file:///opt/M%C3%A4nual%20dir/Help/Help.html", true, "Help.html"},
      {"file:///opt/M%C3%A4nual%20dir/Help/a%23b%3F.html", true, "a#b?.html"},
      {"file://localhost/opt/M%C3%A4nual%20dir/Help/x/y.html", true, "x/y.html"},
      {"file:///opt/M%C3%A4nual%20dir/Help", true, ""},
      {"file:///opt/M%C3%A4nual%20dir/Help/", true, ""},
      {"file:///opt/M%C3%A4nual%20dir/Help2/x.html", false, ""},
      {"file:///opt/M%C3%A4nual%20dir/Help/../secret.html", false, ""},
      {"file:///opt/M%C3%A4nual%20dir/Help/%2E%2E/secret.html", false, ""},
      {"file:///opt/M%C3%A4nual%20dir/Help/x%00.html", false, ""},
      {"file://server/opt/M%C3%A4nual%20dir/Help/x.html", false, ""},
      {"https://example.org/opt/M%C3%A4nual%20dir/Help/x.html", false, ""},
  };
  for (const Case& c : cases) {
    std::string path = "unchanged";
    EXPECT_EQ(PathWithin(root, FileUriPath(c.uri), path), c.inside) << c.uri;
    if (c.inside) {
      EXPECT_EQ(path, c.path) << c.uri;
    }
  }
}

// A real folder: files, folders with and without index.html, links in and out, odd names.
class ManualFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mv-manual-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    root_ = base_ + "/Help";
    namespace fs = std::filesystem;
    fs::create_directories(root_ + "/guide/setup");
    fs::create_directories(root_ + "/empty");
    fs::create_directories(root_ + "/\xFF\xFE odd #%?");
    fs::create_directories(base_ + "/elsewhere");
    Write(root_ + "/Help.html");
    Write(root_ + "/guide/setup/index.html");
    Write(root_ + "/\xFF\xFE odd #%?/index.html");
    Write(base_ + "/elsewhere/shared.js");
    Write(base_ + "/outside.txt");
    fs::create_symlink("../elsewhere", root_ + "/linked");
    fs::create_symlink("../outside.txt", root_ + "/outside-link.txt");
    fs::create_symlink("Help.html", root_ + "/start.html");
    fs::create_symlink("missing.html", root_ + "/dangling.html");
    ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  static void Write(const std::string& file) { std::ofstream(file) << "x"; }

  ManualFile Find(const std::string& uri) const { return FindManualFile(root_, MapManualUri(uri)); }

  std::string base_, root_;
};

TEST_F(ManualFolder, FilesFoldersAndLinksResolveAsOnAServer) {
  using F = ManualFile::Kind;
  struct Case {
    std::string uri;
    F kind;
    std::string file;  // relative to the temporary folder
  };
  const Case cases[] = {
      {"manual-viewer://help/Help.html", F::File, "Help/Help.html"},
      {"manual-viewer://help/Help.html?q=1#x", F::File, "Help/Help.html"},
      {"manual-viewer://help/guide/setup/", F::File, "Help/guide/setup/index.html"},
      {"manual-viewer://help/guide/setup", F::Redirect, ""},
      {"manual-viewer://help", F::Redirect, ""},
      {"manual-viewer://help/%FF%FE%20odd%20%23%25%3F/", F::File,
       "Help/\xFF\xFE odd #%?/index.html"},
      // A folder without an index.html is never listed; a file's URL with a slash names nothing.
      {"manual-viewer://help/empty/", F::NotFound, ""},
      {"manual-viewer://help/guide/", F::NotFound, ""},
      {"manual-viewer://help/Help.html/", F::NotFound, ""},
      {"manual-viewer://help/missing.html", F::NotFound, ""},
      {"manual-viewer://help/dangling.html", F::NotFound, ""},
      // Links inside the folder are followed wherever they point.
      {"manual-viewer://help/start.html", F::File, "Help/start.html"},
      {"manual-viewer://help/linked/shared.js", F::File, "Help/linked/shared.js"},
      {"manual-viewer://help/outside-link.txt", F::File, "Help/outside-link.txt"},
      // What lies beside the folder is not reachable by its own name.
      {"manual-viewer://help/../outside.txt", F::NotFound, ""},
      {"manual-viewer://help/%2E%2E/outside.txt", F::NotFound, ""},
      {"manual-viewer://help/..%2Foutside.txt", F::NotFound, ""},
      // Only regular files: a pipe would never end.
      {"manual-viewer://help/pipe", F::NotFound, ""},
  };
  for (const Case& c : cases) {
    const ManualFile found = Find(c.uri);
    EXPECT_EQ(found.kind, c.kind) << c.uri;
    EXPECT_EQ(found.file, c.file.empty() ? "" : base_ + "/" + c.file) << c.uri;
  }
}

TEST_F(ManualFolder, AFileTheReaderMayNotReadIsUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::filesystem::create_directories(root_ + "/locked");
  Write(root_ + "/locked/index.html");
  std::filesystem::permissions(root_ + "/locked", std::filesystem::perms::none);
  EXPECT_EQ(Find("manual-viewer://help/locked/index.html").kind, ManualFile::Kind::Unreadable);
  std::filesystem::permissions(root_ + "/locked", std::filesystem::perms::owner_all);
}

}  // namespace

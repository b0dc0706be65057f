// Whether the reader's folders let WebKit's sandbox start: a table of folders on a real file
// system, each naming the folder that stops the sandbox, or none.
#include "platform/gtk/sandbox_needs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/gtk/proxy_sockets.h"

namespace {

namespace fs = std::filesystem;

class SandboxNeeds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mv-sandbox-needs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* folder : {"home", "config", "cache", "data", "runtime"}) {
      fs::create_directory(root_ / folder);
    }
    std::ofstream(root_ / "file") << "not a folder";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Every folder usable, each in its own place.
  SandboxFolders Usable() const {
    return {(root_ / "home").string(), (root_ / "config").string(),  (root_ / "cache").string(),
            (root_ / "data").string(), (root_ / "runtime").string(), ""};
  }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

struct Case {
  const char* what;
  std::string SandboxFolders::*folder;
  std::string path;                  // relative to the test's folder unless absolute
  std::optional<std::string> stops;  // the start of the reason, or nothing
};

TEST_F(SandboxNeeds, EachFolderLetsTheSandboxStartOrNamesWhyNot) {
  const Case cases[] = {
      {"all usable", &SandboxFolders::home, "home", std::nullopt},
      // Absent folders are fine: what would be shown from them is simply not there.
      {"home absent", &SandboxFolders::home, "missing/home", std::nullopt},
      {"cache absent", &SandboxFolders::cache, "missing/cache", std::nullopt},
      // Below a file nothing can even be looked up.
      {"home below a file", &SandboxFolders::home, "file/home", "the home folder"},
      {"home a file", &SandboxFolders::home, "file", "the home folder"},
      {"config below a file", &SandboxFolders::config, "file/config", "the config folder"},
      {"cache below a file", &SandboxFolders::cache, "file/cache", "the cache folder"},
      {"data below a file", &SandboxFolders::data, "file/data", "the data folder"},
      {"runtime below a file", &SandboxFolders::runtime, "file/run", "the runtime folder"},
      {"runtime under /dev/null", &SandboxFolders::runtime, "/dev/null/run", "the runtime folder"},
      // The runtime folder is made when missing; where it cannot be, the sandbox cannot start.
      {"runtime absent", &SandboxFolders::runtime, "missing/run", std::nullopt},
      {"runtime in /proc", &SandboxFolders::runtime, "/proc/mv-no-such-folder/run",
       "the runtime folder /proc/mv-no-such-folder/run cannot be made"},
      // The X authority file is shown when it exists.
      {"X authority absent", &SandboxFolders::x_authority, "missing/.Xauthority", std::nullopt},
      {"X authority a file", &SandboxFolders::x_authority, "file", std::nullopt},
      {"X authority below a file", &SandboxFolders::x_authority, "file/.Xauthority",
       "the X authority file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SandboxFolders folders = Usable();
    folders.*c.folder = c.path[0] == '/' ? c.path : Path(c.path);
    const std::optional<std::string> blocker = SandboxBlocker(folders);
    if (!c.stops) {
      EXPECT_EQ(blocker, std::nullopt);
    } else {
      ASSERT_TRUE(blocker.has_value());
      EXPECT_EQ(blocker->rfind(*c.stops, 0), 0u) << *blocker;
      // The reason names the folder as given, so the reader can find it.
      EXPECT_NE(blocker->find(folders.*c.folder), std::string::npos) << *blocker;
    }
  }
}

TEST_F(SandboxNeeds, AMissingRuntimeFolderIsMadeForTheReaderAlone) {
  SandboxFolders folders = Usable();
  folders.runtime = Path("missing/run");
  ASSERT_EQ(SandboxBlocker(folders), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat(folders.runtime.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SandboxNeeds, NothingIsMadeWhenAnotherFolderStopsTheSandbox) {
  SandboxFolders folders = Usable();
  folders.runtime = Path("missing/run");
  folders.cache = Path("file/cache");
  ASSERT_NE(SandboxBlocker(folders), std::nullopt);
  EXPECT_FALSE(fs::exists(Path("missing")));
}

}  // namespace

// Where the sandbox's D-Bus proxy listens, from its arguments as WebKit writes them into the
// --args file, and from a command line that carries them itself.
TEST(ProxySockets, AreTheSecondOfEachAddressAndPathPair) {
  using namespace std::string_literals;
  const std::string args_file =
      "--fd=25\0"
      "unix:path=/tmp/dbus-in6s04oCod,guid=a4a9\0"
      "/run/user/1000/webkitgtk/bus-proxy-D0ZP03\0"
      "--filter\0"
      "--talk=org.freedesktop.portal.Desktop\0"
      "unix:path=/run/user/1000/at-spi/bus_0\0"
      "/run/user/1000/webkitgtk/a11y-proxy-JTZP03\0"
      "--filter\0"
      "--sloppy-names\0"s;
  const std::vector<std::string> from_file = SplitNulSeparated(args_file);
  ASSERT_EQ(from_file.size(), 9u);
  EXPECT_EQ(ProxySocketPaths(from_file),
            (std::vector<std::string>{"/run/user/1000/webkitgtk/bus-proxy-D0ZP03",
                                      "/run/user/1000/webkitgtk/a11y-proxy-JTZP03"}));

  const std::vector<std::string> command_line = {"/usr/bin/xdg-dbus-proxy", "--args=26"};
  EXPECT_EQ(ProxyArgumentsFile(command_line), 26);
  EXPECT_TRUE(ProxySocketPaths(command_line).empty());
  EXPECT_EQ(ProxySocketPaths({"/usr/bin/xdg-dbus-proxy", "unix:path=/b", "/run/s", "--log"}),
            (std::vector<std::string>{"/run/s"}));
  // No address before it, a relative path, or a half pair: nothing to remove.
  EXPECT_TRUE(ProxySocketPaths({"/run/s"}).empty());
  EXPECT_TRUE(ProxySocketPaths({"unix:path=/b", "relative/s"}).empty());
  EXPECT_TRUE(ProxySocketPaths({"unix:path=/b"}).empty());
  for (const char* bad : {"--args=", "--args=x", "--args=-1", "--args=3x"})
    EXPECT_EQ(ProxyArgumentsFile({bad}), -1) << bad;
}

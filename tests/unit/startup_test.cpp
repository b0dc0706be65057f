#include "window/startup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/program_options.h"
#include "platform/core/application.h"
#include "platform/testing/test_backend.h"

namespace {

struct SwitchCase {
  std::vector<std::string> argv;
  bool shows_credits;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  for (const auto& a : c.argv) *os << "[" << a << "] ";
}

// A case's name spells its arguments out, so each keeps its name from run to run: letters and
// digits as they are, the other characters by name, arguments joined by an underscore.
std::string CaseName(const ::testing::TestParamInfo<SwitchCase>& info) {
  std::string name;
  for (const auto& arg : info.param.argv) {
    if (!name.empty()) name += '_';
    if (arg.empty()) name += "empty";
    for (unsigned char ch : arg) {
      if (std::isalnum(ch)) {
        name += static_cast<char>(ch);
        continue;
      }
      switch (ch) {
        case '/':
          name += "Slash";
          break;
        case '"':
          name += "Quote";
          break;
        case ' ':
          name += "Blank";
          break;
        case '-':
          name += "Dash";
          break;
        default:
          name += "X" + std::to_string(ch);
      }
    }
  }
  return name;
}

class SwitchFromArgv : public ::testing::TestWithParam<SwitchCase> {};

// The argument vector is joined into one command line and split again, as the program does.
TEST_P(SwitchFromArgv, ShowsCreditsOnlyForTheExactSwitch) {
  TestBackend backend;
  TApplication app(backend, GetParam().argv);
  EXPECT_EQ(ParseLaunch(app.CommandLine()).ShowsCredits(), GetParam().shows_credits)
      << app.CommandLine();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchFromArgv,
    ::testing::Values(SwitchCase{{"manual-viewer", "/about"}, true},
                      SwitchCase{{"manual-viewer"}, false},
                      SwitchCase{{"manual-viewer", "/About"}, false},
                      SwitchCase{{"manual-viewer", "/ABOUT"}, false},
                      SwitchCase{{"manual-viewer", "about"}, false},
                      SwitchCase{{"manual-viewer", "-about"}, false},
                      SwitchCase{{"manual-viewer", "/aboutx"}, false},
                      SwitchCase{{"manual-viewer", "/about "}, false},
                      SwitchCase{{"manual-viewer", "x", "/about"}, false},
                      SwitchCase{{"manual-viewer", "/about", "x"}, true},
                      SwitchCase{{"manual-viewer", "\"/about\""}, true},
                      SwitchCase{{"manual-viewer", "/ab\"out\""}, true},
                      SwitchCase{{"manual-viewer", "", "/about"}, true},
                      SwitchCase{{"/opt/My Manual/manual-viewer", "/about"}, true},
                      // Double quotes in the program's own path change
                      // nothing: it stays one argument, the first.
                      SwitchCase{{"/tmp/a\"b/manual-viewer", "/about"}, true},
                      SwitchCase{{"/tmp/a\"b c/manual-viewer", "/about"}, true},
                      SwitchCase{{"/tmp/a\"b c/manual-viewer", "/about", "x"}, true},
                      SwitchCase{{"/tmp/a\"b c/manual-viewer", "x", "/about"}, false},
                      SwitchCase{{"/tmp/\"\"/manual-viewer", "/about"}, true},
                      SwitchCase{{"/tmp/\" \"/manual-viewer", "/about"}, true},
                      SwitchCase{{"/tmp/\"/viewer \"x", "/about"}, true},
                      // An argument's own quote closes with the argument
                      // and never takes in the next one.
                      SwitchCase{{"manual-viewer", "/ab\"out"}, true},
                      SwitchCase{{"manual-viewer", "\"/about", "x"}, true},
                      SwitchCase{{"manual-viewer", "x\"", "/about"}, false},
                      // Nothing but quotes counts as empty, like "".
                      SwitchCase{{"manual-viewer", "\"", "/about"}, true},
                      SwitchCase{{"manual-viewer", "\"\"\"", "/about"}, true},
                      // A name that comes out empty: nothing further is read.
                      SwitchCase{{"", "/about"}, false}, SwitchCase{{"", "x", "/about"}, false},
                      SwitchCase{{"\"", "x", "/about"}, false}),
    CaseName);

struct TopicCase {
  std::vector<std::string> argv;
  std::string topic;
  bool shows_credits;
};

// The topic is read after the switch rule and changes nothing of it: every row also says whether
// the credits show, as the switch's own table does.
TEST(LaunchTopic, IsTheFirstArgumentAfterTheSwitchRuleThatIsNotTheSwitch) {
  const TopicCase cases[] = {
      {{"manual-viewer"}, "", false},
      {{"manual-viewer", "printing.html"}, "printing.html", false},
      {{"manual-viewer", "/about"}, "", true},
      {{"manual-viewer", "/about", "printing.html#paper"}, "printing.html#paper", true},
      {{"manual-viewer", "printing.html", "/about"}, "printing.html", false},
      {{"manual-viewer", "printing.html", "more.html"}, "printing.html", false},
      // Only the first argument can be the switch; a second "/about" is a topic (refused later).
      {{"manual-viewer", "/about", "/about"}, "/about", true},
      {{"manual-viewer", "/About", "x.html"}, "/About", false},
      {{"manual-viewer", "-about", "x.html"}, "-about", false},
      {{"manual-viewer", "\"/about\"", "x.html"}, "x.html", true},
      {{"manual-viewer", "", "/about", "x.html"}, "x.html", true},
      {{"manual-viewer", "", "guide/setup/"}, "guide/setup/", false},
      {{"manual-viewer", "#open-file"}, "#open-file", false},
      {{"/opt/My Manual/manual-viewer", "/about", "Seite mit Blank \u00fc.html#ziel"},
       "Seite mit Blank \u00fc.html#ziel",
       true},
      {{"manual-viewer", "manual-viewer://help/a b.html"}, "manual-viewer://help/a b.html", false},
      // A name that comes out empty: nothing further is read.
      {{"", "x.html"}, "", false},
      {{"\"", "/about", "x.html"}, "", false},
  };
  for (const TopicCase& c : cases) {
    TestBackend backend;
    TApplication app(backend, c.argv);
    const Launch launch = ParseLaunch(app.CommandLine());
    EXPECT_EQ(launch.topic, c.topic) << app.CommandLine();
    EXPECT_EQ(launch.ShowsCredits(), c.shows_credits) << app.CommandLine();
  }
}

TEST(ProgramOption, OnlyInTheSwitchsPlaceAndNeverTheSwitch) {
  const struct {
    std::vector<std::string> argv;
    ProgramOption option;
  } cases[] = {
      {{"manual-viewer", "--help"}, ProgramOption::Help},
      {{"manual-viewer", "--version", "x"}, ProgramOption::Version},
      {{"manual-viewer", "--list-topics"}, ProgramOption::ListTopics},
      {{"manual-viewer", "--HELP"}, ProgramOption::Unknown},
      {{"manual-viewer", "--"}, ProgramOption::Unknown},
      {{"manual-viewer", "--about"}, ProgramOption::Unknown},
      {{"manual-viewer", "--help=x"}, ProgramOption::Unknown},
      {{"manual-viewer"}, ProgramOption::None},
      {{"manual-viewer", "/about", "--help"}, ProgramOption::None},
      {{"manual-viewer", "printing.html", "--help"}, ProgramOption::None},
      {{"manual-viewer", "-about"}, ProgramOption::None},
      {{"manual-viewer", "-h"}, ProgramOption::None},
      {{"", "--help"}, ProgramOption::None},
  };
  for (const auto& c : cases) {
    TestBackend backend;
    TApplication app(backend, c.argv);
    EXPECT_EQ(ProgramOptionOf(ParseLaunch(app.CommandLine())), c.option) << app.CommandLine();
  }
  const std::string usage = UsageText("my-viewer");
  for (const char* part : {"my-viewer [/about] [TOPIC]", "--list-topics", "--help", "--version"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_EQ(usage.find("%1$s"), std::string::npos);
}

TEST(SplitCommandLine, FollowsTheQuotingRules) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine(""), V{});
  EXPECT_EQ(SplitCommandLine("  a\tb\x01"
                             "c  "),
            (V{"a", "b", "c"}));
  // Quoted stretches keep separators and lose their quotes, and join with unquoted ones.
  EXPECT_EQ(SplitCommandLine("\"a b\"c d\"e f\""), (V{"a bc", "de f"}));
  // An unclosed quote runs to the end of the line.
  EXPECT_EQ(SplitCommandLine("a \"b c"), (V{"a", "b c"}));
  // No escape character: a backslash is ordinary.
  EXPECT_EQ(SplitCommandLine("a\\\" b\""), (V{"a\\ b"}));
  // A pair of quotes where an argument would begin is skipped, also repeatedly.
  EXPECT_EQ(SplitCommandLine("prog \"\" \"\"\"\" x"), (V{"prog", "x"}));
  // Inside an argument a pair is an empty quoted stretch.
  EXPECT_EQ(SplitCommandLine("a\"\"b"), (V{"ab"}));
}

TEST(LaunchSwitch, IsTheArgumentAfterTheProgramName) {
  EXPECT_EQ(ParseLaunch("prog /about").startup_switch, "/about");
  EXPECT_EQ(ParseLaunch("prog").startup_switch, "");
  EXPECT_EQ(ParseLaunch("").startup_switch, "");
  // The pair is skipped: "/about" is the name.
  EXPECT_EQ(ParseLaunch("\"\" /about").startup_switch, "");
}

TEST(ApplicationFolder, IsTheExecutablesDirectoryWithItsSeparator) {
  const std::string deep(300, 'd');
  const struct {
    std::string path, folder;
  } cases[] = {
      {"/manual-viewer", "/"},
      {"/opt/manual/manual-viewer", "/opt/manual/"},
      {"/home/ü ser/Mänual #1/manual-viewer", "/home/ü ser/Mänual #1/"},
      {"/" + deep + "/" + deep + "/manual-viewer", "/" + deep + "/" + deep + "/"},
      {"manual-viewer", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationFolderOf(c.path), c.folder) << c.path;
}

TEST(CommandLine, QuotesArgumentsThatNeedIt) {
  TestBackend backend;
  TApplication app(backend, {"/a b/prog", "", "x\ty", "plain"});
  EXPECT_EQ(app.CommandLine(), "\"/a b/prog\" \"\" \"x\ty\" plain");
}

TEST(CommandLine, DropsTheDoubleQuotesOfEachArgument) {
  TestBackend backend;
  TApplication app(backend, {"/tmp/a\"b c/prog", "a\"b", "\"\"", "\"/about\"", "x\" y"});
  EXPECT_EQ(app.CommandLine(), "\"/tmp/ab c/prog\" ab \"\" /about \"x y\"");
  TApplication unnamed(backend, {"\"\"", "/about"});
  EXPECT_EQ(SplitCommandLine(unnamed.CommandLine()), std::vector<std::string>{""});
}

}  // namespace

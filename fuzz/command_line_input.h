// The command-line splitting under any bytes, taken as one command-line string. Splitting has no
// error to give, so besides not crashing it is held to the rules that make the switch dependable:
// the switch is the second argument the splitting finds, no argument keeps a quote, and the line
// the application joins from the arguments splits back into the same arguments.
// The same bytes cut at every NUL are also an argument vector as a process receives it, with any
// characters in any argument: joined and split again, each argument comes back on its own, less
// its double quotes, so the switch is the first non-empty argument after the program's name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/startup.h"

namespace fuzz {

inline void RunCommandLineInput(std::span<const std::uint8_t> data) {
  const std::string_view line(reinterpret_cast<const char*>(data.data()), data.size());
  const std::vector<std::string> args = SplitCommandLine(line);

  const std::string expectedSwitch = args.size() >= 2 && !args[0].empty() ? args[1] : "";
  const Launch launch = ParseLaunch(line);
  Require(launch.startup_switch == expectedSwitch, "the switch is the second split argument");
  const std::size_t topic_at = launch.ShowsCredits() ? 2 : 1;
  Require(launch.topic == (expectedSwitch.empty() || args.size() <= topic_at ? "" : args[topic_at]),
          "the topic is the first argument after the name that is not the switch");

  std::vector<std::string> kept;
  for (const auto& a : args) {
    Require(a.find('"') == std::string::npos, "quotes never end up in an argument");
    // An empty argument comes back as "" where an argument begins, which splitting skips.
    if (!a.empty()) kept.push_back(a);
  }
  TestBackend backend;
  TApplication app(backend, args);
  Require(SplitCommandLine(app.CommandLine()) == kept || (args.size() == 1 && args[0].empty()),
          "the joined command line splits back into its arguments");

  std::vector<std::string> argv;
  for (std::size_t start = 0, end = 0; start < line.size(); start = end + 1) {
    end = std::min(line.find('\0', start), line.size());
    argv.emplace_back(line.substr(start, end - start));
  }
  std::vector<std::string> unquoted;
  for (std::string a : argv) {
    std::erase(a, '"');
    if (!a.empty() || unquoted.empty()) unquoted.push_back(a);
  }
  const bool named = !unquoted.empty() && !unquoted[0].empty();
  TApplication fromArgv(backend, argv);
  const std::string joined = fromArgv.CommandLine();
  if (named)
    Require(SplitCommandLine(joined) == unquoted,
            "each argument comes back on its own, without its double quotes");
  Require(ParseLaunch(joined).startup_switch == (named && unquoted.size() >= 2 ? unquoted[1] : ""),
          "the switch is the first argument after the program's name, whatever the name holds");
}

}  // namespace fuzz

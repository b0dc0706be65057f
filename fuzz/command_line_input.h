// The command-line splitting under any bytes, taken as one command-line string. Splitting has no
// error to give, so besides not crashing it is held to the rules that make the switch dependable:
// the switch is the second argument the splitting finds, no argument keeps a quote, and the line
// the application joins from the arguments splits back into the same arguments.
#pragma once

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
  Require(StartupSwitch(line) == expectedSwitch, "the switch is the second split argument");

  std::vector<std::string> kept;
  for (const auto& a : args) {
    Require(a.find('"') == std::string::npos, "quotes never end up in an argument");
    // An empty argument comes back as "" where an argument begins, which splitting skips.
    if (!a.empty()) kept.push_back(a);
  }
  TestBackend backend;
  TApplication app(backend, args);
  Require(SplitCommandLine(app.CommandLine()) == kept,
          "the joined command line splits back into its arguments");
}

}  // namespace fuzz

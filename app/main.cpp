// The program entry: everything the viewer does happens inside its window's handlers.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "app/viewer.h"
#include "platform/core/application.h"
#include "platform/core/translate.h"
#include "platform/gtk/executable_path.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/message_language.h"
#include "reader/search/manual_index.h"
#include "reader/search/topic_list.h"
#include "reader/topic.h"
#include "reader/webkit/reader_shell.h"
#include "reader/webkit/single_instance.h"
#include "reader/webkit/topic_opener.h"
#include "window/startup.h"

namespace {

int ListTopics(const std::string& manual_folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(manual_folder, error)) {
    std::cerr << FormatText(Tr("%s: there is no manual: %s is not a folder\n"),
                            {MV_PACKAGE_NAME, manual_folder});
    return 1;
  }
  search::ManualIndex index(manual_folder);
  index.Refresh();
  search::WriteTopicList(index, std::cout);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

// The options print and end without a window; nullopt lets the viewer start.
std::optional<int> RunProgramOption(ProgramOption option, const std::string& first) {
  switch (option) {
    case ProgramOption::None:
      return std::nullopt;
    case ProgramOption::Help:
      std::cout << UsageText(MV_PACKAGE_NAME);
      return 0;
    case ProgramOption::Version:
      // The bundle's release, then the viewer it is built on.
      std::cout << MV_PACKAGE_NAME << ' ' << MV_RELEASE_VERSION << "\nManual viewer " << MV_VERSION
                << '\n';
      return 0;
    case ProgramOption::ListTopics:
      return ListTopics(HelpFolderBesideExecutable());
    case ProgramOption::Unknown:
      std::cerr << FormatText(Tr("%s: unknown option \u201c%s\u201d\n"), {MV_PACKAGE_NAME, first});
      std::cerr << UsageText(MV_PACKAGE_NAME);
      return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The viewer's own texts in the reader's language, from the first one on (the command line's).
  SetUpMessageLanguage(MV_TEXT_DOMAIN, MV_LOCALE_FROM_BUNDLE);
  // Who the program is to the desktop, as the bundle was configured: its command's name and the
  // application id its desktop entry and windows carry; and the reader's behaviour in the manual
  // pane (reader/) as the browsers' shell. Its window and manual pane are window/Unit1.*.
  // The manual is the Help folder beside the executable: chosen here, once, for the manual's
  // origin, the name that finds this viewer on the session bus, and the topics' list.
  const std::string manual_folder = HelpFolderBesideExecutable();
  const GtkBackendOptions options{
      .programName = MV_PACKAGE_NAME,
      .applicationId = MV_APP_ID,
      .browserShell = MakeReaderShell(
          MV_WEB_RESOURCES ? PageNetwork::kSecureAndLoopback : PageNetwork::kNone, manual_folder)};
  TakeToolkitArguments(&argc, &argv);
  std::vector<std::string> args(argv, argv + argc);
  const std::string line = CommandLineOf(args);
  if (const auto code = RunProgramOption(ProgramOptionOf(line), StartupSwitch(line))) return *code;

  // A topic goes to the viewer of this manual that is already open, which shows it and comes to
  // the front. With "/about" the credits come first, so that launch opens its own window.
  const std::string topic = StartupTopic(line);
  if (!topic.empty() && StartupSwitch(line) != "/about") {
    const TopicTarget target = ParseTopic(topic);
    if (HandTopicToRunningViewer(options, manual_folder, topic)) {
      // The running viewer shows why on its own page; the launch tells its caller too.
      if (target.kind == TopicTarget::Kind::Refused) ReportRefusedTopic(topic, target);
      return 0;
    }
  }
  // This viewer takes the topics of later launches once its pane shows the manual.
  PrepareForSessionBus(options);
  PrepareTopicService(ManualInstanceOf(options, manual_folder));
  auto backend = MakeGtkBackend(&argc, &argv, options);
  return RunViewer(*backend, std::move(args), MV_CAPTION);
}

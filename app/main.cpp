// The program entry: everything the viewer does happens inside its window's handlers.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "app/viewer.h"
#include "platform/core/application.h"
#include "platform/core/escape_controls.h"
#include "platform/core/translate.h"
#include "platform/gtk/executable_path.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/message_language.h"
#include "reader/manual.h"
#include "reader/search/manual_index.h"
#include "reader/search/topic_list.h"
#include "reader/topic.h"
#include "reader/webkit/reader_shell.h"
#include "reader/webkit/single_instance.h"
#include "reader/webkit/topic_opener.h"
#include "window/startup.h"

namespace {

// Every place of the manual, in the reader's language when it has one (topics name them so),
// else of its root without its language folders.
int ListTopics(const Manual& manual) {
  std::error_code error;
  if (!std::filesystem::is_directory(manual.Folder(), error)) {
    std::cerr << FormatText(Tr("%s: there is no manual: %s is not a folder\n"),
                            {MV_PACKAGE_NAME, EscapeControls(manual.Folder())});
    return 1;
  }
  // The pages' anchors alone, with the texts they mark: this process does nothing else. For a
  // reader of the root's language, the root's own pages: its language folders' are another
  // reader's.
  search::ManualIndex index(manual.PagesFolder(), {}, search::AnchorTexts::Kept, manual.Prebuilt(),
                            manual.OtherLanguagesFolders());
  index.Refresh({}, nullptr, search::PageDepth::Anchors);
  const search::TopicListSummary listed = search::WriteTopicList(index, std::cout);
  std::cout.flush();
  if (const std::string note = search::TopicListNote(listed, index.Partial(), MV_PACKAGE_NAME);
      !note.empty())
    std::cerr << note;
  return std::cout ? 0 : 1;
}

// The install step's: the index of the whole manual, written to the file named after the option
// for the viewers that open the manual to map (reader/search/prebuilt_index.h). Its messages are
// for the vendor's build log.
int WriteIndex(const Manual& manual, const std::vector<std::string>& args) {
  if (args.size() != 3 || args[2].empty()) {
    std::cerr << "Usage: " << MV_PACKAGE_NAME << " --write-index FILE\n";
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(manual.Folder(), error)) {
    std::cerr << MV_PACKAGE_NAME << ": there is no manual: " << manual.Folder()
              << " is not a folder\n";
    return 1;
  }
  search::ManualIndex index(manual.Folder());
  index.Refresh();
  std::string why;
  if (!index.WritePrebuilt(args[2], &why)) {
    std::cerr << MV_PACKAGE_NAME << ": the index could not be written to " << args[2] << ": " << why
              << '\n';
    return 1;
  }
  std::cout << MV_PACKAGE_NAME << ": the index of " << index.PageCount() << " pages of "
            << manual.Folder() << " (" << index.SkippedCount() << " unreadable"
            << (index.Partial() ? ", and more pages than the index reads" : "") << ") is in "
            << args[2] << '\n';
  return 0;
}

// The options print and end without a window; nullopt lets the viewer start.
std::optional<int> RunProgramOption(const Launch& launch, const Manual& manual,
                                    const std::vector<std::string>& args) {
  switch (ProgramOptionOf(launch)) {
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
      return ListTopics(manual);
    case ProgramOption::WriteIndex:
      return WriteIndex(manual, args);
    case ProgramOption::Unknown:
      std::cerr << FormatText(Tr("%s: unknown option \u201c%s\u201d\n"),
                              {MV_PACKAGE_NAME, EscapeControls(launch.startup_switch)});
      std::cerr << UsageText(MV_PACKAGE_NAME);
      return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The reader's languages as the environment names them, before the viewer's own texts fall
  // back to English for a locale the system lacks (which sets LC_ALL): a manual in de_AT's
  // German is still the reader's.
  const std::vector<std::string> languages = ReaderLanguages();
  // The viewer's own texts in the reader's language, from the first one on (the command line's).
  SetUpMessageLanguage(MV_TEXT_DOMAIN, MV_LOCALE_FROM_BUNDLE);
  // The manual is the Help folder beside the executable, in the reader's language where it has
  // one: made here, once, for the window's start page, the manual's origin, its topics and
  // search, the name that finds this viewer on the session bus, and --list-topics.
  const auto manual =
      std::make_shared<const Manual>(Manual::BesideExecutable(ReadExecutablePath(), languages));
  // Who the program is to the desktop, as the bundle was configured: its command's name and the
  // application id its desktop entry and windows carry; and the reader's behaviour in the manual
  // pane (reader/) as the browsers' shell. Its window and manual pane are window/Unit1.*.
  const GtkBackendOptions options{
      .programName = MV_PACKAGE_NAME,
      .applicationId = MV_APP_ID,
      .productName = MV_PRODUCT_NAME,
      .browserShell = MakeReaderShell(
          MV_WEB_RESOURCES ? PageNetwork::kSecureAndLoopback : PageNetwork::kNone, manual)};
  TakeToolkitArguments(&argc, &argv);
  std::vector<std::string> args(argv, argv + argc);
  // The command line is read here, once: the switch, an option, the topic.
  const Launch launch = ParseLaunch(CommandLineOf(args));
  if (const auto code = RunProgramOption(launch, *manual, args)) return *code;

  // A topic goes to the viewer of this manual that is already open, which shows it and comes to
  // the front. With "/about" the credits come first, so that launch opens its own window.
  if (!launch.topic.empty() && !launch.ShowsCredits() &&
      HandTopicToRunningViewer(options, *manual, launch.topic)) {
    // The running viewer shows why on its own page; the launch tells its caller too.
    if (const TopicTarget target = ParseTopic(launch.topic);
        target.kind == TopicTarget::Kind::Refused)
      ReportRefusedTopic(launch.topic, target);
    return 0;
  }
  // This viewer takes the topics of later launches once its pane shows the manual.
  PrepareForSessionBus(options);
  PrepareTopicService(manual->BusName(options.applicationId));
  auto backend = MakeGtkBackend(&argc, &argv, options);
  const int code = RunViewer(*backend, std::move(args), launch, *manual, MV_CAPTION);
  // The manual's index stops reading, in the middle of a page too, before the program's own
  // ending begins: its thread may not outlast what it uses.
  manual->StopIndexes();
  return code;
}

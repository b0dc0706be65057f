/*
 * Classifies the launch's first switch into one of the program's options and builds the usage
 * text, by plain string work that neither prints nor exits, leaving both to the caller.
 */
#include "app/program_options.h"

#include "platform/core/translate.h"

ProgramOption ProgramOptionOf(const Launch& launch) {
  const std::string& first = launch.startup_switch;
  // Tested first so that an empty switch, "/about" or a single-dash word such as "-h" yields None
  // and the viewer starts. What passes must then match a name exactly: "--help=x" or a bare "--"
  // ends as Unknown.
  if (!first.starts_with("--")) return ProgramOption::None;
  if (first == "--help") return ProgramOption::Help;
  if (first == "--version") return ProgramOption::Version;
  if (first == "--list-topics") return ProgramOption::ListTopics;
  if (first == "--write-index") return ProgramOption::WriteIndex;
  return ProgramOption::Unknown;
}

std::string UsageText(std::string_view program) {
  std::string text =
      Tr("Usage: %1$s [/about] [TOPIC]\n"
         "       %1$s --list-topics | --help | --version\n"
         "\n"
         "Shows the product's manual, the Help folder beside the program.\n"
         "\n"
         "  /about         show the credits first (as the first argument only)\n"
         "  TOPIC          open the manual at a topic instead of its start page:\n"
         "                   a page of the manual, with an optional #place in it:\n"
         "                     printing.html  guide/setup/  reference/api.html#open-file\n"
         "                   a #place alone, on whichever page holds it: #open-file\n"
         "                   an address of the manual: manual-viewer://help/printing.html\n"
         "                 A viewer of the same manual already open shows the topic instead.\n"
         "  --list-topics  print every #place of the manual with its page and heading\n"
         "  --help         print this help\n"
         "  --version      print the version\n");
  // Replaces by search rather than by a fixed count, since a translation may repeat the
  // placeholder more or less often than the English text's two times; 4 is the placeholder's
  // length.
  for (std::size_t at; (at = text.find("%1$s")) != std::string::npos;) text.replace(at, 4, program);
  return text;
}

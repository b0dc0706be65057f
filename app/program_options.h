// The program's own options: read in the switch's place, before the display is opened, so that
// they print and end without a window. The "/about" switch and topics are none of them, so the
// switch keeps its meaning.
#pragma once

#include <string>
#include <string_view>

#include "window/startup.h"

enum class ProgramOption { None, Help, Version, ListTopics, WriteIndex, Unknown };

// The option the first argument after the program's name asks for: "--help", "--version",
// "--list-topics", "--write-index" (the install step's, followed by the file); any other argument
// there that begins with "--" is an unknown option.
ProgramOption ProgramOptionOf(const Launch& launch);

// What --help prints (and an unknown option, after its one line): the switch, the topics' forms
// and the options.
std::string UsageText(std::string_view program);

// What the program does at start-up before its window is shown: reading the one command-line
// switch, recording the application folder, and choosing the manual's start page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The folder of the running executable, with its final "/". Empty until the main window's
// creation handler sets it; cleared when the program ends.
extern std::string AppFolder;

// The credits text of the "/about" switch: three lines, each ended by a carriage return alone.
extern const char* const kCreditsMessage;

// Splits one command-line string into arguments: characters 1 to 32 separate them, double quotes
// open and close stretches that may hold separators, and "" where an argument would begin is
// skipped; there is no escape character.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The switch: the argument after the program's own name; empty when there is none, or when the
// program's name comes out empty.
std::string StartupSwitch(std::string_view commandLine);

// The topic the window opens at in place of the start page: after the switch rule, the first
// argument that is not the "/about" switch (so the switch's own place when it holds anything
// else, the argument after it when it is "/about"). Empty when there is none, or when the
// program's name comes out empty. The switch keeps its meaning whatever follows it.
std::string StartupTopic(std::string_view commandLine);

// The directory part of an executable's path, up to and including its last "/"; empty for a path
// without one.
std::string ApplicationFolderOf(const std::string& executablePath);

// The manual's start page below the application folder, and the one shown where it is missing:
// most documentation tools (MkDocs, Doxygen, Sphinx by default) write index.html, and some cannot
// be told otherwise.
inline constexpr std::string_view kManualPage = "Help/Help.html";
inline constexpr std::string_view kIndexPage = "Help/index.html";

// kIndexPage when the folder holds no kManualPage but an index.html file, else kManualPage: where
// Help.html exists it is shown as always, and with neither the pane shows its usual page for a
// missing file. Links are followed.
std::string_view ManualStartPage(const std::string& appFolder);

// What the program does at start-up before its window is shown: reading the one command-line
// switch (and the topic after it) and recording the application folder.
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

// What the program was started with, read once from its command line where it starts: the
// switch and the topic. The program's entry, the window's creation and show handlers and the
// reader all read this one value; nothing splits the line again.
struct Launch {
  // The argument after the program's own name; empty when there is none, or when the program's
  // name comes out empty. Only "/about", exactly, shows the credits; an option ("--help") stands
  // here too.
  std::string startup_switch;
  // The topic the window opens at in place of the start page: after the switch rule, the first
  // argument that is not the "/about" switch (the switch's own place when it holds anything
  // else, the argument after it when it is "/about"). Empty when there is none, or when the
  // program's name comes out empty. The switch keeps its meaning whatever follows it.
  std::string topic;

  bool ShowsCredits() const { return startup_switch == "/about"; }
};

// Splits the command line by SplitCommandLine's rule, once, into the launch.
Launch ParseLaunch(std::string_view commandLine);

// The directory part of an executable's path, up to and including its last "/"; empty for a path
// without one.
std::string ApplicationFolderOf(const std::string& executablePath);

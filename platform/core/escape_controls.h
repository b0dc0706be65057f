// Text from outside the program (a topic, a file's name, an error a library reports about one)
// as a message quotes it: control characters, the characters that end a line and those that
// reorder text (bidirectional controls) are written as escapes, "\x1b" or "\u202e", so that a
// quoted name can neither break a line on standard error or in a box, nor forge a line, nor steer
// a terminal, nor make itself read backwards. Bytes that are not UTF-8 are written as "\xNN".
// Everything else, backslashes included, stays as it is.
#pragma once

#include <string>
#include <string_view>

std::string EscapeControls(std::string_view text);

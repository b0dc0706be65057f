// Where the sandbox's D-Bus proxy listens, read from its arguments.
//
// xdg-dbus-proxy takes its arguments on its command line or, as WebKit starts it, from a file
// named by --args=FD (each argument ended by a NUL). Among its options come pairs of a bus
// ADDRESS and the PATH of the socket it makes for that bus; a path is absolute, an address is
// not ("unix:path=...").
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments in a NUL-separated block, as /proc/PID/cmdline and the --args file hold them.
std::vector<std::string> SplitNulSeparated(std::string_view block);

// The file descriptor an --args=FD argument names, or -1.
int ProxyArgumentsFile(const std::vector<std::string>& arguments);

// The socket paths among the proxy's arguments: the second of each ADDRESS PATH pair. Only
// absolute paths: whatever else stands there is not a place the proxy made.
std::vector<std::string> ProxySocketPaths(const std::vector<std::string>& arguments);

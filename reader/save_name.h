// The name the save dialog proposes for a file of the manual: what a page or a URL offers, made
// into one plain file name that cannot land anywhere but where the reader looks, nor hide there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `offered` (a link's download attribute, a URL's last segment, any bytes) reduced to a file
// name: no folders (only what follows the last "/" or "\"), no control or bidirectional
// formatting characters, no leading dots or surrounding blanks, valid UTF-8 (bytes that are not
// become U+FFFD), and at most `max_bytes` bytes, cut at a character's boundary and keeping the
// extension where it is short. Empty when nothing usable is left.
std::string PlainFileName(std::string_view offered, std::size_t max_bytes);

// Reading the true-colour images of a Windows icon file (.ico), for the window's icon list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/backend.h"

// The 32-bit images of an icon file, in file order. Raises EInvalidGraphic naming the source for
// a damaged file; images of other depths are skipped.
std::vector<TIconImage> ReadIconImages(std::span<const std::uint8_t> bytes,
                                       const std::string& sourceName);

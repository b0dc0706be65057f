// Reading a window description into a tree of controls below an existing form.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/class_registry.h"
#include "platform/core/exceptions.h"
#include "platform/core/form.h"

// Builds the tree below an existing root form from a description: creates each object by its
// class name, parents before children and siblings in order, sets every stored setting by name and
// wires each event to the root's handler of that name. Raises EReadError on any fault.
void ReadDescription(TCustomForm& root, std::string_view text, const std::string& sourceName,
                     const TClassRegistry& classes, TAssetResolver assets = {});

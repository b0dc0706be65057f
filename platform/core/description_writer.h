// Writing a tree of controls back as a window description.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/description.h"

// The tree as a description, storing what differs from the declared defaults.
class TClassRegistry;

// The tree below `root` as a description, each setting left out where it equals the default that
// `classes` declares for it.
TObjectDesc WriteDescription(const TComponent& root, const std::string& rootClassName,
                             const TClassRegistry& classes);

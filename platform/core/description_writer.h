// Writing a tree of controls back as a window description.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/description.h"

// The tree as a description, storing what differs from the declared defaults.
TObjectDesc WriteDescription(const TComponent& root, const std::string& rootClassName);

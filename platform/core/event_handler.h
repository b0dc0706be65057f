// Handlers a window description can wire to an event by name, and how the reader finds them.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "platform/core/control.h"

using THandler = std::variant<TNotifyEvent, TKeyEvent, TMouseEvent, TMouseMoveEvent>;

// The handler of that name, or nullptr when there is none.
using THandlerLookup = std::function<const THandler*(const std::string& name)>;

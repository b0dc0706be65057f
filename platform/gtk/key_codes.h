// Translation of GDK key and pointer events into the core's key codes and modifier sets.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>

#include "platform/core/types.h"

// The Windows-style virtual key code of a GDK key symbol, 0 for a key that has none. The symbol
// should be the key's unshifted one, so that Shift+1 still reads as the key "1" (code 49).
std::uint16_t VirtualKeyFromKeyval(guint keyval);

// The virtual key code of a key event, read from the key's unshifted symbol in the event's group.
std::uint16_t VirtualKeyFromEvent(const GdkEventKey& event);

// Modifier keys and mouse buttons held, from a GDK event state.
TShiftState ShiftStateFromModifiers(guint state);

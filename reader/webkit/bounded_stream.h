// An input stream that ends after a given number of bytes of another one: the body of a byte
// range, read from a file without reading the rest of it.
#pragma once

#include <gio/gio.h>

// A new stream (full reference) reading at most `length` bytes of `base` from where it stands.
GInputStream* NewBoundedInputStream(GInputStream* base, guint64 length);

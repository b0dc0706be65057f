#include "reader/webkit/bounded_stream.h"

// GObject's type machinery wants these C names and layouts.
// NOLINTBEGIN(readability-identifier-naming, cppcoreguidelines-pro-type-cstyle-cast)
struct MvBoundedStream {
  GFilterInputStream parent;
  guint64 remaining;
};

struct MvBoundedStreamClass {
  GFilterInputStreamClass parent_class;
};

G_DEFINE_TYPE(MvBoundedStream, mv_bounded_stream, G_TYPE_FILTER_INPUT_STREAM)

namespace {

// GInputStream's own asynchronous read calls this on a worker thread, one read at a time.
gssize BoundedRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                   GError** error) {
  auto* self = reinterpret_cast<MvBoundedStream*>(stream);
  if (self->remaining == 0) return 0;
  if (count > self->remaining) count = self->remaining;
  GInputStream* base = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
  const gssize read = g_input_stream_read(base, buffer, count, cancellable, error);
  if (read > 0) self->remaining -= static_cast<guint64>(read);
  return read;
}

}  // namespace

static void mv_bounded_stream_class_init(MvBoundedStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = BoundedRead;
}

static void mv_bounded_stream_init(MvBoundedStream* self) { self->remaining = 0; }
// NOLINTEND(readability-identifier-naming, cppcoreguidelines-pro-type-cstyle-cast)

GInputStream* NewBoundedInputStream(GInputStream* base, guint64 length) {
  auto* stream = static_cast<MvBoundedStream*>(
      g_object_new(mv_bounded_stream_get_type(), "base-stream", base, nullptr));
  stream->remaining = length;
  return G_INPUT_STREAM(stream);
}

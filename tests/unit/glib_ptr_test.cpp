// The GLib owners: what a call leaves through an out-parameter is held once the call's full
// expression has ended, and every owner gives its reference back.
#include "platform/core/glib_ptr.h"

#include <gtest/gtest.h>

namespace {

gboolean FailWith(int code, GError** error) {
  g_set_error(error, G_FILE_ERROR, code, "failed %d", code);
  return FALSE;
}

gboolean Succeed(GError** error) {
  (void)error;
  return TRUE;
}

}  // namespace

TEST(GlibPtr, OutParameterFillsTheOwnerAndAnotherCallReplacesIt) {
  GErrorPtr error;
  EXPECT_FALSE(FailWith(G_FILE_ERROR_NOENT, Out(error)));
  ASSERT_TRUE(error);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  // GLib wants a cleared error on entry: the owner's old one is released, not passed in.
  EXPECT_FALSE(FailWith(G_FILE_ERROR_EXIST, Out(error)));
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST));
  EXPECT_TRUE(Succeed(Out(error)));
  EXPECT_FALSE(error);
}

TEST(GlibPtr, ObjectOwnerReleasesItsReference) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  gpointer watch = object;
  g_object_add_weak_pointer(object, &watch);
  {
    const GObjectPtr<GObject> extra(G_OBJECT(g_object_ref(object)));
    g_object_unref(object);  // the test's own reference; the owner's keeps it alive
    EXPECT_NE(watch, nullptr);
  }
  EXPECT_EQ(watch, nullptr);
}

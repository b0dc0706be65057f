// The page scripts the reader names are the ones the build embedded, whole and NUL-terminated
// (they go to WebKit's C calls as they are).
#include "reader/webkit/page_scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(PageScripts, EveryNamedScriptIsEmbeddedAsItsFile) {
  for (const std::string_view name : page_script::kAll) {
    SCOPED_TRACE(std::string(name));
    const std::string_view text = PageScript(name);
    std::ifstream file(std::string(MV_SOURCE_DIR "/reader/webkit/scripts/") + std::string(name));
    ASSERT_TRUE(file);
    std::ostringstream on_disk;
    on_disk << file.rdbuf();
    EXPECT_EQ(text, on_disk.str());
    EXPECT_EQ(text.data()[text.size()], '\0');
  }
  EXPECT_TRUE(PageScript("no_such_script.js").empty());
}

// libFuzzer target for reading a page's text and searching it; the rules are in page_text_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/page_text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunPageTextInput({data, size});
  return 0;
}

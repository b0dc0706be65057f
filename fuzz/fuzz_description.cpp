// libFuzzer target for the window description reader; the input rules are in description_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/description_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunDescriptionInput({data, size});
  return 0;
}

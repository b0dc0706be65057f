// libFuzzer target for reading a prebuilt index file; the rules are in prebuilt_index_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/prebuilt_index_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunPrebuiltIndexInput({data, size});
  return 0;
}

// libFuzzer target for the BMP reader; the input rules are in bmp_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/bmp_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunBmpInput({data, size});
  return 0;
}

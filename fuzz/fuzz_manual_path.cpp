// libFuzzer target for the mapping of the manual's URLs to files; the rules are in
// manual_path_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/manual_path_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunManualPathInput({data, size});
  return 0;
}

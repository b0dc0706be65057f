// libFuzzer target for the names the save dialog proposes; the rules are in file_name_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/file_name_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunFileNameInput({data, size});
  return 0;
}

// libFuzzer target for the command-line splitting; the input rules are in command_line_input.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/command_line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunCommandLineInput({data, size});
  return 0;
}

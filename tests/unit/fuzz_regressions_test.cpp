// The fuzzers' seeds and every input a fuzzer once broke the program with, run through the fuzz
// targets' own entry points: each must end in success or in one of the layer's clean errors, and
// keep the rules the entry point checks. Under scripts/sanitize.sh this also holds them free of
// memory faults and leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/bmp_input.h"
#include "fuzz/command_line_input.h"
#include "fuzz/description_input.h"
#include "fuzz/file_name_input.h"
#include "fuzz/manual_path_input.h"
#include "fuzz/page_text_input.h"
#include "fuzz/prebuilt_index_input.h"

namespace {

namespace fs = std::filesystem;

using EntryPoint = void (*)(std::span<const std::uint8_t>);

struct FuzzInput {
  std::string target;  // the folder name under fuzz/corpus and tests/fixtures/fuzz-regressions
  EntryPoint run;
  fs::path file;
};

// Shown by GoogleTest in place of the bytes of the parameter.
void PrintTo(const FuzzInput& input, std::ostream* out) { *out << input.file.string(); }

std::vector<FuzzInput> AllInputs() {
  const std::pair<const char*, EntryPoint> targets[] = {
      {"command_line", fuzz::RunCommandLineInput},
      {"description", fuzz::RunDescriptionInput},
      {"bmp", fuzz::RunBmpInput},
      {"manual_path", fuzz::RunManualPathInput},
      {"page_text", fuzz::RunPageTextInput},
      {"file_name", fuzz::RunFileNameInput},
      {"prebuilt_index", fuzz::RunPrebuiltIndexInput},
  };
  const fs::path root(MV_SOURCE_DIR);
  std::vector<FuzzInput> inputs;
  for (const auto& [target, run] : targets)
    for (const fs::path& dir :
         {root / "fuzz/corpus" / target, root / "tests/fixtures/fuzz-regressions" / target}) {
      if (!fs::is_directory(dir)) continue;
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) inputs.push_back({target, run, f});
    }
  return inputs;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test name from the target, the folder it came from and the file name, in letters, digits and
// underscores as test names must be.
std::string NameOf(const testing::TestParamInfo<FuzzInput>& info) {
  const bool kept = info.param.file.parent_path().parent_path().filename() == "fuzz-regressions";
  std::string name =
      info.param.target + (kept ? "_kept_" : "_seed_") + info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FuzzInputs : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzInputs, EndInSuccessOrACleanError) {
  const std::vector<std::uint8_t> bytes = ReadAll(GetParam().file);
  ASSERT_TRUE(fs::file_size(GetParam().file) == bytes.size()) << "cannot read the input";
  EXPECT_NO_THROW(GetParam().run(bytes));
}

INSTANTIATE_TEST_SUITE_P(SeedsAndKeptInputs, FuzzInputs, testing::ValuesIn(AllInputs()), NameOf);

TEST(FuzzInputs, EveryTargetHasSeeds) {
  for (const char* target :
       {"command_line", "description", "bmp", "manual_path", "page_text", "file_name"})
    EXPECT_FALSE(fs::is_empty(fs::path(MV_SOURCE_DIR) / "fuzz/corpus" / target)) << target;
}

}  // namespace

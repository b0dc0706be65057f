// The manual's origin answers byte ranges as a web server does.
#include "reader/byte_range.h"

#include <gtest/gtest.h>

namespace {

using Kind = ByteRangeAnswer::Kind;

struct RangeCase {
  const char* header;
  std::uint64_t size;
  Kind kind;
  std::uint64_t first, last;
};

TEST(ByteRange, AnsweredAsAWebServerDoes) {
  const RangeCase cases[] = {
      // No range, or one the origin does not take: the whole file.
      {"", 16, Kind::Whole, 0, 0},
      {"items=0-3", 16, Kind::Whole, 0, 0},
      {"bytes", 16, Kind::Whole, 0, 0},
      {"bytes=", 16, Kind::Whole, 0, 0},
      {"bytes=x-3", 16, Kind::Whole, 0, 0},
      {"bytes=3", 16, Kind::Whole, 0, 0},
      {"bytes=5-2", 16, Kind::Whole, 0, 0},
      {"bytes=+1-3", 16, Kind::Whole, 0, 0},
      {"bytes=1-3,x", 16, Kind::Whole, 0, 0},
      {"bytes=--3", 16, Kind::Whole, 0, 0},
      // One range: that part, its end kept within the file.
      {"bytes=2-5", 16, Kind::Part, 2, 5},
      {"BYTES = 2-5", 16, Kind::Part, 2, 5},
      {"bytes=0-0", 16, Kind::Part, 0, 0},
      {"bytes=15-15", 16, Kind::Part, 15, 15},
      {"bytes=10-99", 16, Kind::Part, 10, 15},
      {"bytes=10-99999999999999999999999", 16, Kind::Part, 10, 15},
      // Open and suffix ranges.
      {"bytes=10-", 16, Kind::Part, 10, 15},
      {"bytes=0-", 16, Kind::Part, 0, 15},
      {"bytes=-4", 16, Kind::Part, 12, 15},
      {"bytes=-16", 16, Kind::Part, 0, 15},
      {"bytes=-100", 16, Kind::Part, 0, 15},
      {"bytes= , -4 ,", 16, Kind::Part, 12, 15},
      // Starting past the end, or a suffix of nothing: 416.
      {"bytes=16-", 16, Kind::Unsatisfiable, 0, 0},
      {"bytes=16-20", 16, Kind::Unsatisfiable, 0, 0},
      {"bytes=1000-2000", 16, Kind::Unsatisfiable, 0, 0},
      {"bytes=99999999999999999999999-", 16, Kind::Unsatisfiable, 0, 0},
      {"bytes=-0", 16, Kind::Unsatisfiable, 0, 0},
      {"bytes=20-,30-40", 16, Kind::Unsatisfiable, 0, 0},
      // Several ranges, one of them met: the whole file, which HTTP allows.
      {"bytes=0-1,4-5", 16, Kind::Whole, 0, 0},
      {"bytes=0-1,40-50", 16, Kind::Whole, 0, 0},
      // An empty file is always whole.
      {"bytes=0-", 0, Kind::Whole, 0, 0},
      {"bytes=-1", 0, Kind::Whole, 0, 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.header << "\" of " << c.size);
    const ByteRangeAnswer answer = AnswerByteRange(c.header, c.size);
    EXPECT_EQ(answer.kind, c.kind);
    if (c.kind == Kind::Part) {
      EXPECT_EQ(answer.first, c.first);
      EXPECT_EQ(answer.last, c.last);
    }
  }
}

}  // namespace

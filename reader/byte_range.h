// Which part of a file the manual's origin answers a request's Range header with, as a web
// server does (HTTP's byte ranges): the whole file, one range of it, or a refusal (416) when no
// range the request names lies within the file.
#pragma once

#include <cstdint>
#include <string_view>

struct ByteRangeAnswer {
  enum class Kind {
    Whole,          // 200 with the whole file: no Range, one the origin does not take, several
    Part,           // 206 with bytes first..last and "Content-Range: bytes first-last/size"
    Unsatisfiable,  // 416 with "Content-Range: bytes */size"
  };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};

// The answer to `header` (the Range header's value, empty without one) for a file of `size`
// bytes. A header that does not parse, or names another unit than bytes, is ignored; of several
// ranges, the whole file is answered (which HTTP allows) unless none of them can be met. An empty
// file has no byte to range over and is always answered whole.
ByteRangeAnswer AnswerByteRange(std::string_view header, std::uint64_t size);

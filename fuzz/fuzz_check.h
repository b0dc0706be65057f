// What the fuzz entry points share: a rule of the code under test that an input broke. It is not
// one of the layer's exceptions, so it escapes the entry point like any other fault: the fuzzer
// records a crash, and a unit test running the same entry point fails with the message.
#pragma once

#include <stdexcept>

namespace fuzz {

class BrokenRule : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

inline void Require(bool holds, const char* rule) {
  if (!holds) throw BrokenRule(rule);
}

}  // namespace fuzz

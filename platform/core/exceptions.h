// The layer's exception type: it carries the message the default error box shows.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// An operation the object's state does not allow.
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

// A file that is not a readable graphic of the kind its extension names.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// A file that cannot be opened or read.
class EFOpenError : public Exception {
  using Exception::Exception;
};

// A navigation request the embedded browser refused.
class ENavigationError : public Exception {
  using Exception::Exception;
};

// A window description that cannot be read.
class EReadError : public Exception {
  using Exception::Exception;
};

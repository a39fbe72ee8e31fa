// A command line the tool cannot run: the reason, printed before the usage text.
#pragma once
#include <stdexcept>

namespace ovra::tool {

class Usage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace ovra::tool

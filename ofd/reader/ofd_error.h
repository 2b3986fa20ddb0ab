/*
 * Gives the reader's failures their own exception type, still catchable as std::runtime_error.
 */
#pragma once

#include <stdexcept>

namespace ofd::reader {

class OFDError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ofd::reader

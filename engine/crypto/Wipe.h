#pragma once
// Overwrites secrets (keys, plain text, hash states) with zeros in a way the compiler keeps
// even when the memory is about to be freed or go out of scope.
#include <cstddef>

namespace engine {

void SecureWipe(void* data, size_t size);

}  // namespace engine

#include "engine/crypto/Wipe.h"

#include <string.h>

namespace engine {

// glibc's explicit_bzero is never removed as a dead store.
void SecureWipe(void* data, size_t size) {
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

}  // namespace engine

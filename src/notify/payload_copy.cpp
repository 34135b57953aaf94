/*
 * Forwards to memcpy, with the definition kept out of its callers' sight.
 */
#include "notify/payload_copy.h"

#include <cstring>

void CopyPayload(void* pTarget, const void* pSource, std::size_t nLength) noexcept {
  std::memcpy(pTarget, pSource, nLength);
}

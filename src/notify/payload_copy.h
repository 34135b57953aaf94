// The copy of a record's payload into a client's buffer, kept in a file of its own.
#ifndef NORLEN_NOTIFY_PAYLOAD_COPY_H_
#define NORLEN_NOTIFY_PAYLOAD_COPY_H_

#include <cstddef>

// Copies nLength bytes from pSource to pTarget (the two must not overlap), as memcpy does.
// Kept out of line on purpose: where the caller's length is bounded (the ring clamps it to the
// payload's capacity), the compiler inlines memcpy as a string move (`rep movs` on 32-bit x86),
// which for a few hundred bytes takes nearly twice the C library's memcpy. Here the length is
// unknown to it, so the library's copy is called. Any thread; owns nothing.
void CopyPayload(void* pTarget, const void* pSource, std::size_t nLength) noexcept;

#endif  // NORLEN_NOTIFY_PAYLOAD_COPY_H_

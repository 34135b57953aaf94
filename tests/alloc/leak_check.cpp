/*
 * Runs a recoverable leak check in AddressSanitizer builds; elsewhere both functions return false,
 * so FoundLeaks counts as evidence only where LeakCheckAvailable is true.
 */
#include "leak_check.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORLEN_TEST_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NORLEN_TEST_LSAN 1
#endif

#if defined(NORLEN_TEST_LSAN)
#include <sanitizer/lsan_interface.h>

bool LeakCheckAvailable() noexcept { return true; }
bool FoundLeaks() noexcept { return __lsan_do_recoverable_leak_check() != 0; }
#else
bool LeakCheckAvailable() noexcept { return false; }
bool FoundLeaks() noexcept { return false; }
#endif

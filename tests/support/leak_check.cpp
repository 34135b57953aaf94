#include "support/leak_check.h"

// NORLEN_TEST_LEAK_CHECK comes from tests/CMakeLists.txt, where every build's gating is decided.
#if NORLEN_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

bool LeakCheckAvailable() noexcept { return true; }
bool FoundLeaks() noexcept { return __lsan_do_recoverable_leak_check() != 0; }
#else
bool LeakCheckAvailable() noexcept { return false; }
bool FoundLeaks() noexcept { return false; }
#endif

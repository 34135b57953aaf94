// Leak checks between cases, so that a leak is laid at the door of the case that made it
// rather than found once at exit.
#ifndef NORLEN_TESTS_SUPPORT_LEAK_CHECK_H_
#define NORLEN_TESTS_SUPPORT_LEAK_CHECK_H_

// True when this build runs the leak sanitizer (the address-sanitizer builds on Linux).
bool LeakCheckAvailable() noexcept;

// Looks for blocks that nothing points at any more; reports them and returns true when there
// are any. Without the leak sanitizer it finds nothing. Blocks found once are found again by
// every later check, so the first case that fails is the one that leaked.
bool FoundLeaks() noexcept;

#endif  // NORLEN_TESTS_SUPPORT_LEAK_CHECK_H_

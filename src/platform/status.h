// The messaging library's status, read in one place: 0 or more is success, a negative value is
// failure. Every caller asks StatusOk instead of comparing with 0 itself.
#ifndef NORLEN_PLATFORM_STATUS_H_
#define NORLEN_PLATFORM_STATUS_H_

// True when the library's status reports success. Any thread; pure.
constexpr bool StatusOk(long nStatus) noexcept { return nStatus >= 0; }

#endif  // NORLEN_PLATFORM_STATUS_H_

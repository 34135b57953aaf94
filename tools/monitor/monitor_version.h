// The monitor's own version: the project's, given by the build.
#ifndef NORLEN_TOOLS_MONITOR_MONITOR_VERSION_H_
#define NORLEN_TOOLS_MONITOR_MONITOR_VERSION_H_

#ifndef NORLEN_PROJECT_VERSION
#error "the build defines NORLEN_PROJECT_VERSION"
#endif

constexpr const char kMonitorVersion[] = NORLEN_PROJECT_VERSION;

#endif  // NORLEN_TOOLS_MONITOR_MONITOR_VERSION_H_

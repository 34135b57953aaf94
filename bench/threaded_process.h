// The benchmarks run in a process that has other threads, as the library always does (the
// messaging library calls in from threads of its own). The C library takes short cuts while a
// process has only ever had one thread: its mutexes and its allocator then skip their atomic
// instructions, which would make every lock and every allocation look about twice as cheap as it
// is for a client.
#ifndef NORLEN_BENCH_THREADED_PROCESS_H_
#define NORLEN_BENCH_THREADED_PROCESS_H_

#include <thread>

// Starts and joins one thread; from then on the process counts as threaded for good.
inline void BecomeThreadedProcess() {
  std::thread([] {}).join();
}

#endif  // NORLEN_BENCH_THREADED_PROCESS_H_

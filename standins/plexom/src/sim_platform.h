// What the simulator's engine needs to know about the module it lives in.
#ifndef PLEXOM_SIM_PLATFORM_H_
#define PLEXOM_SIM_PLATFORM_H_

namespace plexom {

// Keeps the library mapped for the rest of the process, so that its threads never run in
// unmapped code. Called once, when the first library thread starts; any thread.
void PinModule() noexcept;

// True when the library may stop and join its threads as it is unloaded (where a static
// object's destructor runs outside any loader lock, and the threads still exist).
bool MayJoinThreadsAtUnload() noexcept;

// True once the process has begun to exit: threads other than the caller may have vanished,
// so nothing may wait for them. Any thread.
bool ProcessIsExiting() noexcept;

}  // namespace plexom

#endif  // PLEXOM_SIM_PLATFORM_H_

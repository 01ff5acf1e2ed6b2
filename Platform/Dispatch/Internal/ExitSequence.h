// The dispatch layer's side of the process's exit sequence (ProcessExit.h). Internal to Platform/Dispatch.
//
// Thread safety: any thread.
#pragma once

namespace platform::dispatch::internal {

// Makes an exit() on the calling thread start with the sequence when it is the process's initial thread
// (whose thread-local objects only exit() destroys); nothing on any other thread. Cheap after the first
// call on a thread.
void watchMainThreadForExit();

}  // namespace platform::dispatch::internal

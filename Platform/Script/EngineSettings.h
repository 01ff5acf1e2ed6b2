// The script engine's settings for a whole process, applied by a program's entry before any script
// context exists (programs and benchmarks alike, so that a benchmark measures what the program does).
//
// - No just-in-time compilation: scripts run in the engine's interpreter. The worker's script does
//   little of a sync's work (each record's work is native: the store, the network, the text), but with
//   the compiler tiers on, the code that turns hot as the records go by is compiled tier after tier,
//   and the compiled code, its profiles and the compilers' own memory grew the process by some 25 MB
//   more over a sync of thousands of records than over one of a few hundred.
//
// Thread safety: call once, before any script context (or web view) exists; the engine reads its
// settings when it starts and keeps them.
#pragma once

#include "Platform/Script/Export.h"

namespace platform::script {

// Applies the settings above. Throws std::runtime_error when the engine refuses one.
PLATFORM_SCRIPT_EXPORT void applyScriptEngineSettings();

// Whether the engine compiles scripts just in time (false once the settings above apply).
PLATFORM_SCRIPT_EXPORT bool scriptEngineCompilesJustInTime();

}  // namespace platform::script

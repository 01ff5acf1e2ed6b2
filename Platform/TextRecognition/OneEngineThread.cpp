#include "Platform/TextRecognition/OneEngineThread.h"

#include <omp.h>

namespace platform::textrecognition {

// With no active parallel level allowed, every parallel region is run by the thread that meets it, whatever
// thread count the engine asks for. The setting belongs to the calling thread alone.
OneEngineThread::OneEngineThread() : previousLevels_(omp_get_max_active_levels()) {
    omp_set_max_active_levels(0);
}

OneEngineThread::~OneEngineThread() { omp_set_max_active_levels(previousLevels_); }

}  // namespace platform::textrecognition

// Keeps the OCR engine's parallel loops on the thread that runs it. The engine would otherwise start as many
// threads as there are processors for each recognition, whatever else the machine runs: recognitions in
// several processes at once then wait on each other's threads and take many times their work. A page is
// small enough that one thread reads it about as fast.
//
// While a OneEngineThread lives, every parallel loop started on the thread that made it runs on that thread
// alone; the setting before it comes back when it goes. Other threads are not affected.
//
// Thread safety: make and destroy it on the same thread; it is not to be moved or shared.
#pragma once

#include "Platform/TextRecognition/Export.h"

namespace platform::textrecognition {

class PLATFORM_TEXTRECOGNITION_EXPORT OneEngineThread {
public:
    OneEngineThread();
    ~OneEngineThread();
    OneEngineThread(const OneEngineThread&) = delete;
    OneEngineThread& operator=(const OneEngineThread&) = delete;

private:
    int previousLevels_;
};

}  // namespace platform::textrecognition

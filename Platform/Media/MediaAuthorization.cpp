/*
 * Holds one atomic yes-or-no answer per capability, both false at the start, and replies to access
 * requests with it from the global queue.
 */
#include "Platform/Media/MediaAuthorization.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include <atomic>

namespace platform::media {

namespace {

std::atomic<bool> cameraAnswer{false};
std::atomic<bool> photoLibraryAnswer{false};

std::atomic<bool>& answerOf(MediaCapability capability) {
    return capability == MediaCapability::camera ? cameraAnswer : photoLibraryAnswer;
}

}  // namespace

bool MediaAuthorization::promptAnswer(MediaCapability capability) { return answerOf(capability).load(); }

void MediaAuthorization::setPromptAnswer(MediaCapability capability, bool granted) {
    answerOf(capability).store(granted);
}

void MediaAuthorization::requestAccess(MediaCapability capability, std::function<void(bool granted)> completion) {
    // The answer is read when the queued block runs, not when access is requested, so a
    // setPromptAnswer in between can decide the reply.
    dispatch::DispatchQueue::global()->async(
        [capability, completion = std::move(completion)] { completion(promptAnswer(capability)); });
}

}  // namespace platform::media

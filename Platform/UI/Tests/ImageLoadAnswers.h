// Test helper: the answers of image loads as the main queue runs them, by a name the test gives each
// load. The test thread owns the main queue and drains it here.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/ImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ui::tests {

class ImageLoadAnswers {
public:
    // The handler holds the wake-up state itself: a posting thread may still be inside it after the
    // destructor has removed it.
    ImageLoadAnswers() {
        dispatch::MainQueue::setWakeUpHandler([wake = wake_] {
            std::lock_guard lock(wake->mutex);
            wake->posted.notify_all();
        });
    }
    ~ImageLoadAnswers() {
        dispatch::MainQueue::setWakeUpHandler(nullptr);
        dispatch::MainQueue::drain();
    }
    ImageLoadAnswers(const ImageLoadAnswers&) = delete;
    ImageLoadAnswers& operator=(const ImageLoadAnswers&) = delete;

    ImageLoader::Completion completion(const std::string& name) {
        return [this, name](std::optional<Image> image) {
            if (!dispatch::DispatchQueue::main()->isCurrent()) ADD_FAILURE() << name << " answered off the main queue";
            answers_[name].push_back(std::move(image));
        };
    }

    // Drains the main queue until every named load has answered (at most 10 s). Returns whether they did.
    bool waitFor(const std::vector<std::string>& names) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            dispatch::MainQueue::drain();
            if (std::all_of(names.begin(), names.end(), [this](const auto& name) { return answered(name); })) {
                return true;
            }
            std::unique_lock lock(wake_->mutex);
            if (!wake_->posted.wait_until(lock, deadline, [] { return dispatch::MainQueue::pendingCount() > 0; })) {
                return false;
            }
        }
    }

    bool answered(const std::string& name) const { return answers_.count(name) > 0; }

    // The answer of `name`, which must have come exactly once.
    std::optional<Image> only(const std::string& name) const {
        const auto found = answers_.find(name);
        if (found == answers_.end() || found->second.size() != 1) {
            ADD_FAILURE() << name << " answered " << (found == answers_.end() ? 0 : found->second.size()) << " times";
            return std::nullopt;
        }
        return found->second.front();
    }

    // Drains what is left and checks that no load answered twice.
    void expectEachAnsweredOnce() {
        dispatch::MainQueue::drain();
        for (const auto& [name, answers] : answers_) EXPECT_EQ(answers.size(), 1u) << name;
    }

private:
    struct WakeUp {
        std::mutex mutex;
        std::condition_variable posted;
    };
    const std::shared_ptr<WakeUp> wake_ = std::make_shared<WakeUp>();
    std::map<std::string, std::vector<std::optional<Image>>> answers_;  // used on the test thread only
};

}  // namespace platform::ui::tests

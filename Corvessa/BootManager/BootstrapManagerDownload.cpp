// Download and update of the application into the staging stores (BootstrapManager).
#include "Corvessa/BootManager/BootstrapManager.h"

#include "Corvessa/BootManager/StagedCopy.h"
#include "Corvessa/Common/CacheKey.h"
#include "Corvessa/Common/DurableWrites.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_AppPriming.pb.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <atomic>
#include <utility>

namespace corvessa {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;
using TaskName = ConsoleTask::Name;

void logBootDownload(const std::string& message, LogLevel level = LogLevel::info) {
    Logger::log(message, level, Logger::Subsystem::bootstrap, Logger::Category::download);
}

// Update messages go under the unspecified category, so a log filter on the download category
// shows logBootDownload()'s lines but not these.
void logBootUpdate(const std::string& message) {
    Logger::info(message, Logger::Subsystem::bootstrap, Logger::Category::unspecified);
}

// Builds the console note for a download, for example "12 resources + 3 root modules". The
// resource count is passed in because callers take it from resourceURLs(), while the module count
// covers the roots only, not their dependencies.
std::string sizeNote(const Manifest& manifest, std::size_t resourceCount) {
    return std::to_string(resourceCount) + " resources + " + std::to_string(manifest.requiredBootstrapModules().size()) +
           " root modules";
}

void setCounters(outside::observability::Qv_Corvessa_AppPriming& message, const Manifest& manifest) {
    message.set_resource_count(static_cast<std::uint32_t>(manifest.resources.size()));
    message.set_required_module_count(static_cast<std::uint32_t>(manifest.requiredBootstrapModules().size()));
    message.set_worker_count(static_cast<std::uint32_t>(manifest.workers.size()));
}

// What the two checks of an update found; each field is written by one completion, all are read once
// both are done.
struct UpdateCheck {
    // The two checks may complete on different threads, so each completion writes its fields under
    // this lock.
    std::mutex mutex;
    bool manifestChanged = false;
    bool modulesChanged = false;
    // Set when the manifest fetch failed; newManifest is then empty. Exactly one of the two is set
    // once the check is done.
    ErrorPtr manifestError;
    // Fails the update only when the manifest is unchanged, see updateApp().
    ErrorPtr moduleError;
    std::optional<Manifest> newManifest;
};

}  // namespace

void BootstrapManager::downloadApp(Context context, DownloadCompletion completion) {
    {
        std::lock_guard lock(stagingMutex_);
        // The completion is queued before the running flag is tested, under one lock, so a joining
        // call cannot slip between the end of a download and its delivery. Three overlapping calls
        // give one download and three completions, called in the order of the calls; the context
        // of a joining call is not used.
        waitingDownloads_.push_back(std::move(completion));
        if (downloadRunning_) return;
        downloadRunning_ = true;
    }
    startDownload(std::move(context));
}

// Ends the running download and hands its one result to everyone who waited. Taking the list and
// clearing the flag happen under the same lock: a call arriving later finds the flag down and
// starts a download of its own.
void BootstrapManager::finishDownload(Result<bool> result) {
    std::vector<DownloadCompletion> waiting;
    {
        std::lock_guard lock(stagingMutex_);
        waiting.swap(waitingDownloads_);
        downloadRunning_ = false;
    }
    // Called without the lock, because a completion may call downloadApp() again and stagingMutex_
    // is not recursive.
    for (auto& completion : waiting) completion(result);
}

// Chooses between a first download and an update check, and routes every outcome through `finish`,
// which closes the telemetry and the console task before the waiting callers hear of it. Runs only
// while downloadRunning_ is set, which keeps a promotion out of staging until finishDownload().
void BootstrapManager::startDownload(Context context) {
    auto activity = instrumentation_->startActivity("AppPriming", {context});
    auto message = std::make_shared<outside::observability::Qv_Corvessa_AppPriming>();
    message->set_endpoint_url(remoteEndpointURL_.absoluteString());

    auto moduleStore = moduleManager_->moduleStore();
    // Must be read before removeReadyMarksDurably() below, which erases the marks this depends on.
    // One mark alone does not count, since a crash can leave only one of them written.
    const bool stagedCopyReady = resourceStore_->isStagingCacheUpdateReady() && moduleStore->isStagingCacheUpdateReady();
    auto stagedManifest = stagedCopyReady ? resourceStore_->manifest(CacheType::staging) : std::nullopt;
    // Has to come before anything writes to staging, including the manifest fetch, which is handed
    // the staging store.
    const bool marksRemoved = removeReadyMarksDurably();
    // A ready staged copy is newer than production, so it is the one compared with the server.
    // With neither manifest present this is a first download.
    auto manifest = stagedManifest ? stagedManifest : resourceStore_->manifest(CacheType::production);

    auto root = ConsoleTask::make(manifest ? TaskName::updateAppData : TaskName::downloadAppData);
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    // Holds the activity, message and root task strongly but the manager weakly: the telemetry is
    // closed even when the manager has gone, while the waiting completions are then not called.
    auto finish = [weakSelf, activity, message, root](Result<bool> result) {
        if (result.isSuccess()) {
            // The counters describe the new staged copy, so they are filled in only for
            // success(true). With success(false) staging has been cleared and there is nothing to
            // count.
            if (auto self = weakSelf.lock(); self && result.value()) {
                if (auto staged = self->resourceStore_->manifest(CacheType::staging)) setCounters(*message, *staged);
            }
        } else {
            root->setError(result.error()->description());
            activity->recordError(*result.error());
        }
        activity->stop(*message);
        root->end();
        ConsoleCapture::task(root, Logger::Subsystem::bootstrap);
        // Comes last because it moves the result and lets the next download start.
        if (auto self = weakSelf.lock()) self->finishDownload(std::move(result));
    };

    // With old marks possibly still on disk, new staged data could appear ready after a crash, so
    // nothing is downloaded. The error kind follows the path that would have been taken: an update
    // when a manifest is cached, otherwise a first download.
    if (!marksRemoved) {
        logBootDownload("Staging ready marks could not be removed durably!", LogLevel::error);
        return finish(Result<bool>::failure(platform::foundation::makeError(
            manifest ? BootstrapError::failedAppUpdate() : BootstrapError::failedResourceModuleDownloads())));
    }
    if (!manifest) {
        downloadBootstrapData(std::nullopt, root, context, [weakSelf, finish](std::optional<BootstrapError> error) {
            if (!error) return finish(Result<bool>::success(true));
            // Clears the partial copy before `finish`, while the download still counts as running,
            // so this cannot empty the staging of a later download.
            if (auto self = weakSelf.lock()) self->clearStaging();
            finish(Result<bool>::failure(platform::foundation::makeError(*error)));
        });
        return;
    }
    // updateApp() clears staging itself on failure, so this step only adds the note and passes the
    // result on.
    updateApp(*manifest, stagedManifest.has_value(), root, context, [root, finish](Result<bool> result) {
        if (result.isSuccess()) root->setNote(result.value() ? "app updated" : "no update");
        finish(std::move(result));
    });
}

// Fills staging from the given manifest, or from one fetched first when there is none, and sets
// the ready marks at the end. On an error it leaves staging as it is; both callers clear it in
// their completion. `task` may be null, in which case the steps are not attached to a parent task.
void BootstrapManager::downloadBootstrapData(std::optional<Manifest> manifest, std::shared_ptr<ConsoleTask> task,
                                             Context context,
                                             std::function<void(std::optional<BootstrapError>)> completion) {
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    // Shared by both ways of getting a manifest. It is copied into the fetch completion, so
    // everything it needs is captured by value and the manager only weakly.
    auto downloadAndMark = [weakSelf, task, context, completion](const Manifest& manifest) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->downloadResourcesAndModules(
            manifest, task, context, [weakSelf, completion](std::optional<BootstrapError> error) {
                // The marks are set only after downloadResourcesAndModules() reported success,
                // which includes its flush, and before `completion`, so a caller told of success
                // finds staging promotable.
                if (auto self = weakSelf.lock(); self && !error) {
                    self->markStagingReady();
                    logBootDownload("Bootstrap data downloaded, staging cache is update ready.");
                }
                completion(error);
            });
    };
    if (manifest) return downloadAndMark(*manifest);

    auto manifestTask = ConsoleTask::make(TaskName::downloadManifest);
    if (task) task->addChildTask(manifestTask);
    resourceDownloader_->fetchManifest(
        remoteEndpointURL_, resourceStore_->stagingCache(), context,
        [manifestTask, downloadAndMark, completion](Result<Manifest> result) {
            manifestTask->end();
            // Whatever the fetch error was, callers get failedManifestDownload.
            if (result.isFailure()) {
                manifestTask->setError(BootstrapError::failedManifestDownload().description());
                return completion(BootstrapError::failedManifestDownload());
            }
            downloadAndMark(result.value());
        });
}

void BootstrapManager::downloadResourcesAndModules(const Manifest& manifest, std::shared_ptr<ConsoleTask> task,
                                                   Context context,
                                                   std::function<void(std::optional<BootstrapError>)> completion) {
    const auto& baseURL = configuration_.vwrConfiguration.baseURL();
    auto urls = resourceURLs(manifest, baseURL);
    auto roots = manifest.requiredBootstrapModules();
    // Depends on the bundling setting; updateApp() builds its endpoint from the same inputs, so
    // the check and the download ask the same mapping.
    auto endpoint = manifest.mappingEndpoint(baseURL, configuration_.useModuleBundling);
    // One flush of each staging store for the whole download instead of one per entry; the manifest is
    // written in it too, after every download succeeded, so the ready marks follow one flush.
    const std::vector<std::shared_ptr<KeyValueStore>> stagingStores{resourceStore_->stagingCache(),
                                                                    moduleManager_->moduleStore()->stagingCache()};
    // Must precede the first staged write, which is the cookie copy below. makeDurableTogether()
    // in the notify block ends the deferral.
    for (const auto& store : stagingStores) store->deferDurability();
    // One set of cookies serves the whole download: it goes with each resource request and is
    // copied to the module store's staging side.
    auto cookies = resourceStore_->cookies(CacheType::staging);
    moduleManager_->moduleStore()->saveCookies(cookies, CacheType::staging);
    logBootDownload("Manifest lists " + std::to_string(urls.size()) + " resources and " + std::to_string(roots.size()) +
                " root modules.");
    auto childTask = ConsoleTask::make(TaskName::downloadResourcesAndModules);
    childTask->setNote(sizeNote(manifest, urls.size()));
    if (task) task->addChildTask(childTask);

    // Starts true and is only ever turned false, by any download that fails. It is atomic because
    // completions may run on different threads, and shared because they outlive this call.
    auto succeeded = std::make_shared<std::atomic<bool>>(true);
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    for (const auto& url : urls) {
        // Entered before the request starts, so a completion that runs at once still has a
        // matching enter. Five resources make six entries together with the module download, and
        // the notify block waits for all six.
        group->enter();
        resourceDownloader_->fetchResource(url, cookies, context,
                                           [weakSelf, url, succeeded, group](Result<std::string> result) {
                                               auto self = weakSelf.lock();
                                               if (!self) return;
                                               if (result.isSuccess()) {
                                                   // Stored under the absolute URL text, the key a
                                                   // later lookup has to use. A failed resource stores
                                                   // nothing, but the others carry on; the verdict
                                                   // falls once all have finished.
                                                   self->resourceStore_->cache(result.value(), url.absoluteString(),
                                                                               CacheType::staging);
                                               } else {
                                                   *succeeded = false;
                                               }
                                               group->leave();
                                           });
    }
    // The module graphs count as one entry whatever their number, so the group has work to wait
    // for even when the manifest lists no resources.
    group->enter();
    moduleManager_->downloadAppModules(endpoint, roots, CacheType::staging, context,
                                       [succeeded, group](std::optional<ModuleManagerError> error) {
                                           if (error) {
                                               logBootDownload("Module downloads failed! " + error->caseName(),
                                                           LogLevel::error);
                                               *succeeded = false;
                                           }
                                           group->leave();
                                       });
    // The module manager reports success also when the mapping could not be fetched; the graphs tell.
    group->notify(platform::dispatch::DispatchQueue::main(), [weakSelf, roots, childTask, succeeded, completion,
                                                              stagingStores, manifest] {
        auto self = weakSelf.lock();
        // The manifest goes in only when every download succeeded, and before the flush below, so
        // that the same flush covers it.
        if (self && *succeeded) self->resourceStore_->cacheManifest(manifest, CacheType::staging);
        // Also when the manager is gone, so that the stores' later writes are durable again.
        if (!makeDurableTogether(stagingStores)) {
            logBootDownload("Downloaded data could not be made durable!", LogLevel::error);
            *succeeded = false;
        }
        // Tested last because it reads the staged graphs, which are worth walking only when
        // everything arrived and reached the disk. An incomplete graph fails the whole download,
        // and the ready marks are then not set.
        if (*succeeded && self && !areStagedModuleGraphsComplete(*self->moduleManager_->moduleStore(), roots)) {
            logBootDownload("Downloaded module graphs are incomplete!", LogLevel::error);
            *succeeded = false;
        }
        childTask->end();
        if (*succeeded) {
            logBootDownload("Resources and modules downloaded and cached.");
            return completion(std::nullopt);
        }
        logBootDownload("Failed to download resources and modules!", LogLevel::error);
        childTask->setError(BootstrapError::failedResourceModuleDownloads().description());
        completion(BootstrapError::failedResourceModuleDownloads());
    });
}

// Runs two checks side by side, the manifest fetch and the module comparison, and decides on the
// main queue once both are done. `manifest` is the cached copy being compared; `isStagedCopy`
// tells whether it came from staging, which decides what "unchanged" means: keep staging and
// report true, or clear it and report false.
void BootstrapManager::updateApp(const Manifest& manifest, bool isStagedCopy, std::shared_ptr<ConsoleTask> task,
                                 Context context, DownloadCompletion completion) {
    auto check = std::make_shared<UpdateCheck>();
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();

    group->enter();
    auto manifestTask = ConsoleTask::make(TaskName::checkManifestChanges);
    task->addChildTask(manifestTask);
    // The completion captures its own copy of the cached manifest, since the reference parameter
    // need not outlive this call.
    resourceDownloader_->fetchManifest(
        remoteEndpointURL_, resourceStore_->stagingCache(), context,
        [check, group, manifestTask, manifest](Result<Manifest> result) {
            {
                std::lock_guard lock(check->mutex);
                if (result.isFailure()) {
                    check->manifestError = result.error();
                    manifestTask->setError(result.error()->description());
                } else {
                    check->newManifest = result.value();
                    check->manifestChanged = !Manifest::isEqualWithLogging(manifest, result.value());
                    manifestTask->setNote(check->manifestChanged ? "change detected" : "no change");
                    logBootUpdate(check->manifestChanged ? "Manifest change detected!"
                                                     : "Cached manifest is still up-to-date.");
                }
            }
            manifestTask->end();
            group->leave();
        });

    group->enter();
    auto moduleTask = ConsoleTask::make(TaskName::checkModules);
    task->addChildTask(moduleTask);
    // Needed besides the manifest comparison because modules can change on the server while the
    // manifest stays equal. The module roots come from the cached manifest, as the new one is
    // still being fetched.
    moduleManager_->haveAppModulesChangedOnServer(
        manifest.mappingEndpoint(configuration_.vwrConfiguration.baseURL(), configuration_.useModuleBundling),
        manifest.requiredBootstrapModules(), context, [check, group, moduleTask](Result<bool> result) {
            {
                std::lock_guard lock(check->mutex);
                if (result.isFailure()) {
                    check->moduleError = result.error();
                    moduleTask->setError(result.error()->description());
                    logBootDownload("Module check error: " + result.error()->description(), LogLevel::error);
                } else {
                    check->modulesChanged = result.value();
                    moduleTask->setNote(result.value() ? "change detected" : "no change");
                }
            }
            moduleTask->end();
            group->leave();
        });

    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    group->notify(platform::dispatch::DispatchQueue::main(),
                  [weakSelf, check, task, context, isStagedCopy, completion] {
                      auto self = weakSelf.lock();
                      if (!self) return;
                      // Held until this block returns, also while the completions and the download
                      // below are called, so nothing run synchronously from here may lock the
                      // check again.
                      std::lock_guard lock(check->mutex);
                      // A failed manifest fetch always fails the update. A failed module check
                      // does so only when the manifest is unchanged: with a changed one a full
                      // download follows anyway and fetches the modules whatever the check would
                      // have said.
                      if (check->manifestError || (check->moduleError && !check->manifestChanged)) {
                          self->clearStaging();
                          return completion(
                              Result<bool>::failure(platform::foundation::makeError(BootstrapError::failedAppUpdate())));
                      }
                      const bool changed = check->manifestChanged || check->modulesChanged;
                      // The staged copy matches the server, so the marks removed in
                      // startDownload() are put back; without them this good copy would never be
                      // promoted.
                      if (!changed && isStagedCopy) {
                          logBootUpdate("Staged app data are still the latest.");
                          self->markStagingReady();
                          return completion(Result<bool>::success(true));
                      }
                      // Here an unchanged copy is production's, so staging holds nothing worth
                      // keeping. The test for newManifest guards the dereferences below; without a
                      // manifest error it is set.
                      if (!changed || !check->newManifest) {
                          logBootUpdate("Cached app data are still the latest.");
                          self->clearStaging();
                          return completion(Result<bool>::success(false));
                      }
                      auto downloadTask = ConsoleTask::make(TaskName::downloadAppData);
                      downloadTask->setNote(sizeNote(*check->newManifest,
                                                     resourceURLs(*check->newManifest,
                                                                  self->configuration_.vwrConfiguration.baseURL())
                                                         .size()));
                      task->addChildTask(downloadTask);
                      // Also taken when only modules changed; the new manifest then equals the
                      // cached one and everything is downloaded again. No parent task is passed,
                      // because downloadTask already stands for this work under `task` and carries
                      // the size note.
                      self->downloadBootstrapData(
                          check->newManifest, nullptr, context,
                          [weakSelf, task, downloadTask, completion](std::optional<BootstrapError> error) {
                              downloadTask->end();
                              auto self = weakSelf.lock();
                              if (!error) {
                                  if (self) self->moduleManager_->logModuleCacheContentDiff();
                                  return completion(Result<bool>::success(true));
                              }
                              // Drops the half-filled staging copy; production was not touched, so
                              // the application keeps running from it.
                              if (self) self->clearStaging();
                              task->setError(error->description());
                              completion(Result<bool>::failure(platform::foundation::makeError(*error)));
                          });
                  });
}

// Both stores go together, because resources and modules form one copy and neither half is usable
// alone. Called only while a download runs, so no promotion can be reading staging.
void BootstrapManager::clearStaging() {
    resourceStore_->clear(CacheType::staging);
    moduleManager_->moduleStore()->clear(CacheType::staging);
}

// Removes the entries directly from the underlying stores, with durability deferred on each first,
// so that both removals reach the disk in one joint flush. The result is that flush's answer and
// says nothing about whether a mark existed.
bool BootstrapManager::removeReadyMarksDurably() {
    const std::vector<std::shared_ptr<KeyValueStore>> stagingStores{resourceStore_->stagingCache(),
                                                                    moduleManager_->moduleStore()->stagingCache()};
    for (const auto& store : stagingStores) {
        store->deferDurability();
        store->removeValue(rawValue(CacheKey::isUpdateReady));
    }
    return makeDurableTogether(stagingStores);
}

// Called with a complete copy in staging: one just downloaded and flushed, or a ready one found
// unchanged. Both calls come before finishDownload(), so a promotion sees the marks only after the
// download has ended.
void BootstrapManager::markStagingReady() {
    // The copy under the marks is durable; a crash between the two marks leaves the copy not ready.
    writeDurablyTogether({resourceStore_->stagingCache(), moduleManager_->moduleStore()->stagingCache()}, [this] {
        resourceStore_->setIsStagingCacheUpdateReady(true);
        moduleManager_->moduleStore()->setIsStagingCacheUpdateReady(true);
    });
}

}  // namespace corvessa

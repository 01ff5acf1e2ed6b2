// Kill trials of the offline edit and its upload (TestSupport/HostRunner/OfflineEditTrial.h): tarvelle-run in
// a child process opens a record offline, edits its phone number, saves it, comes back online and uploads
// it, and is killed with SIGKILL at a random moment: every other trial uniform over the `--span-ms` after it
// went offline (before the save, while the draft waits), the others uniform over the `--upload-ms` after it
// came back online (while the upload goes); the next run over the same folder recovers. Prints each trial's outcome and a tally: killed before the
// save was said to be kept, saved but not yet on the server, on the server before the kill; exits 1 when
// any trial put the edit on the server twice, lost a saved edit, or left a data root the next run could
// not use. Run under xvfb-run. Usage: OfflineEditKillBench [--trials N] [--span-ms N] [--upload-ms N] [--seed N]
#include "TestSupport/HostRunner/OfflineEditTrial.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv) {
    int trials = 24;
    long spanMilliseconds = 1500;
    long uploadMilliseconds = 200;
    unsigned seed = std::random_device{}();
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--trials") trials = std::stoi(argv[index + 1]);
        if (option == "--span-ms") spanMilliseconds = std::stol(argv[index + 1]);
        if (option == "--upload-ms") uploadMilliseconds = std::stol(argv[index + 1]);
        if (option == "--seed") seed = static_cast<unsigned>(std::stoul(argv[index + 1]));
    }
    const auto folder = std::filesystem::temp_directory_path() / "OfflineEditKillBench";
    std::filesystem::remove_all(folder);
    const testsupport::OfflineEditTrial trial(TARVELLE_RUN_PATH, folder, 5);
    std::string error;
    if (!trial.prepare(error)) {
        std::printf("the first run failed:\n%s\n", error.c_str());
        return 1;
    }
    std::printf("seed %u, %d trials: over %ld ms after going offline and %ld ms after coming online\n", seed, trials,
                spanMilliseconds, uploadMilliseconds);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> offline(0, spanMilliseconds);
    std::uniform_int_distribution<long> online(0, uploadMilliseconds);
    int unsaved = 0, queued = 0, uploaded = 0, unsound = 0;
    for (int index = 0; index < trials; ++index) {
        const bool upload = index % 2 == 1;
        const auto outcome =
            trial.run(index, upload ? testsupport::OfflineEditAnchor::online : testsupport::OfflineEditAnchor::offline,
                      std::chrono::milliseconds(upload ? online(random) : offline(random)));
        std::printf("trial %d: %s%s\n", index + 1, outcome.describe().c_str(), outcome.sound() ? "" : "  <- UNSOUND");
        std::fflush(stdout);
        if (!outcome.sound()) ++unsound;
        if (outcome.takenAfterKill > 0) {
            ++uploaded;
        } else if (outcome.saved) {
            ++queued;
        } else {
            ++unsaved;
        }
    }
    std::printf("killed before the save was said to be kept: %d; saved, not yet on the server: %d; on the server "
                "before the kill: %d; unsound: %d\n",
                unsaved, queued, uploaded, unsound);
    std::filesystem::remove_all(folder);
    return unsound == 0 ? 0 : 1;
}

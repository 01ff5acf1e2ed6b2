// One keystroke of the offline search: updateResults() of the offline search model over 50,000 primed
// records of 10 object types, for a one-letter and a five-letter search text, beside its floor; runs
// alternate, medians and ratios in one run.
//
// The floor is the least program that answers the same keystroke: the names and subtitles folded once
// beforehand (composition, then the current locale's case folding), as the model folds them at its first
// search; at each keystroke it folds the search text and collects the positions of the records whose
// folded name or subtitle contains it. Both first folds are reported apart (`first_search_ms`,
// `floor_first_fold_ms`), and so is one copy of the results list as record values (the published results
// are rows whose records are made as the list asks for them).
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::median;
using bench::secondsSince;

constexpr int kTypes = 10;
constexpr int kRecordsPerType = 5000;

// Names and subtitles from small word lists, so that one letter matches many records and five letters a few.
quintarel::PrimedRecords::Records primedRecords() {
    static constexpr std::array<const char*, 8> kWords{"Acme",   "Globex", "Initech", "Umbrella",
                                                       "Stark",  "Wayne",  "Hooli",   "Vandelay"};
    static constexpr std::array<const char*, 6> kCities{"Oslo", "Lyon", "Turku", "Porto", "Gent", "Brno"};
    quintarel::PrimedRecords::Records records;
    for (int type = 0; type < kTypes; ++type) {
        auto& list = records["Type" + std::to_string(type) + "__c"];
        for (int i = 0; i < kRecordsPerType; ++i) {
            const auto n = std::to_string(type * kRecordsPerType + i);
            list.push_back({"a0" + n, std::string(kWords[i % kWords.size()]) + " " + kWords[(i / 8) % kWords.size()] +
                                          " " + n,
                            std::string(kCities[i % kCities.size()]) + " Street " + n, {}});
        }
    }
    return records;
}

std::string searchKey(std::string_view text, const std::string& locale) {
    return platform::foundation::foldedCase(platform::foundation::normalizedNFC(text), locale);
}

// The floor: every name and subtitle folded once; a search folds its text and scans the folded keys.
class PlainSearch {
public:
    explicit PlainSearch(const std::vector<const quintarel::PrimedRecordModel*>& records)
        : locale_(platform::foundation::currentLocale()) {
        keys_.reserve(records.size());
        for (const auto* record : records)
            keys_.emplace_back(searchKey(record->name, locale_), searchKey(record->subtitle, locale_));
    }

    // The positions of the records whose folded name or subtitle contains `term` folded.
    std::vector<std::size_t> find(const std::string& term) const {
        const auto key = searchKey(term, locale_);
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i].first.find(key) != std::string::npos || keys_[i].second.find(key) != std::string::npos)
                found.push_back(i);
        }
        return found;
    }

private:
    const std::string locale_;
    std::vector<std::pair<std::string, std::string>> keys_;
};

void BM_KeystrokeBesidePlainLoop(benchmark::State& state) {
    platform::dispatch::MainQueue::drain();
    auto primer = quintarel::PrimerViewModel::make(nullptr);
    platform::dispatch::MainQueue::drain();
    primer->primedRecords = std::make_shared<quintarel::PrimedRecords>(primedRecords());
    std::vector<const quintarel::PrimedRecordModel*> flat;
    primer->primedRecords.get()->records.read([&](const auto& records) {
        for (const auto& [type, list] : records)
            for (const auto& record : list) flat.push_back(&record);
    });

    const kestrimo::UVMView node("packlet/searchList", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt));
    quintarel::PackletSearchListViewModel model(node, ravensel::ComponentContext(), primer);
    auto start = std::chrono::steady_clock::now();
    model.setSearchTerm("a");
    model.updateResults();
    const double firstSearch = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const PlainSearch plain(flat);
    const double floorFirstFold = secondsSince(start);

    const std::array<std::string, 2> terms{"a", "stark"};
    std::array<std::vector<double>, 2> modelSeconds, floorSeconds, copySeconds;
    std::array<std::size_t, 2> matches{};
    for (auto _ : state) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            start = std::chrono::steady_clock::now();
            model.setSearchTerm(terms[t]);
            model.updateResults();
            modelSeconds[t].push_back(secondsSince(start));
            auto results = model.records();
            matches[t] = results.size();
            start = std::chrono::steady_clock::now();
            auto copy = results;
            copySeconds[t].push_back(secondsSince(start));
            benchmark::DoNotOptimize(copy.data());

            start = std::chrono::steady_clock::now();
            const auto found = plain.find(terms[t]);
            floorSeconds[t].push_back(secondsSince(start));
            benchmark::DoNotOptimize(found.data());
            if (found.size() != matches[t]) state.SkipWithError("the model and the loop found different records");
        }
    }
    state.counters["first_search_ms"] = firstSearch * 1000;
    state.counters["floor_first_fold_ms"] = floorFirstFold * 1000;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const auto prefix = std::to_string(terms[t].size()) + "_letter_";
        state.counters[prefix + "model_ms"] = median(modelSeconds[t]) * 1000;
        state.counters[prefix + "floor_ms"] = median(floorSeconds[t]) * 1000;
        state.counters[prefix + "ratio"] = median(modelSeconds[t]) / median(floorSeconds[t]);
        state.counters[prefix + "results_copy_ms"] = median(copySeconds[t]) * 1000;
        state.counters[prefix + "matches"] = static_cast<double>(matches[t]);
    }
}

BENCHMARK(BM_KeystrokeBesidePlainLoop)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()

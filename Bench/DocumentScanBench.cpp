// Scan latency of the document scanner: a page image of 1240 x 1754 pixels (A4 at 150 dpi, printed text
// laid out over it) scanned through the bridge method "scan" with INPUT_IMAGE, from the call to the
// answer (Base64 and header checks on the scanner's queue, PNG decoding on the main queue, recognition
// and conversion, the answer encoded for the page), beside its floor: the least program that reads the same
// words from the same input, the page's PNG taken from the same Base64 text and decoded, then the OCR engine
// alone on the decoded image (new engine, set image, recognise, iterate the words with their boxes). Each scan
// is handed the page as a PNG in Base64, so nothing less than decoding both each time reaches the engine's
// input; the checks, the queues and the answer's encoding are the scanner's own. Alternating runs; the
// medians, their ratio and the median of each pair's ratio.
//
// Engines side by side: eight engine runs at once on eight threads, as several programs of a machine
// recognise at the same time, beside one run alone (on an image decoded once beforehand: a scaling check
// of the engine, not a floor); alternating, the median of each, their ratio.
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/TextRecognition/OneEngineThread.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::foundation::JSON;

constexpr double kPageWidth = 1240, kPageHeight = 1754;
constexpr int kRuns = 9;

// The printed fixture laid out down the page in two columns: a page of text as a camera might see it.
std::string pagePNG() {
    std::ifstream file(DOCUMENT_SCAN_BENCH_PICTURE, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    auto printed = platform::ui::ImageCodec::decode(bytes.str());
    if (!printed) throw std::runtime_error("the bench picture does not decode");
    auto page = platform::ui::GraphicsImageRenderer({kPageWidth, kPageHeight}, 1).image([&](auto& context) {
        context.setFillColor(platform::ui::Color::white());
        context.fill({{0, 0}, {kPageWidth, kPageHeight}});
        const auto size = printed->size();
        for (double y = 60; y + size.height < kPageHeight - 60; y += size.height + 20) {
            for (double x : {60.0, 640.0}) context.draw(*printed, {{x, y}, size});
        }
    });
    return platform::ui::ImageCodec::encodePNG(*page);
}

// One scan through the bridge, from the call to the answer; throws when it fails.
double scanThroughBridge(outside::cumulex::TestConnection& connection, const JSON& options) {
    auto callback = outside::cumulex::RecordingCallback::make();
    const auto start = std::chrono::steady_clock::now();
    connection.invoke("scan", {options, callback});
    while (!callback->waitForCalls(1, std::chrono::milliseconds(1))) platform::dispatch::MainQueue::drain();
    const double seconds = bench::secondsSince(start);
    if (!(*callback->lastValue())[1].is_null()) throw std::runtime_error(callback->lastValue()->dump());
    return seconds;
}

// New engine, set image, recognise, iterate the words and their boxes; `words` the words read.
void recognise(const platform::ui::Bitmap& bitmap, std::size_t& words) {
    const platform::textrecognition::OneEngineThread oneThread;  // as the recogniser runs it
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) throw std::runtime_error("no eng data");
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    engine.SetImage(reinterpret_cast<const unsigned char*>(bitmap.premultipliedARGB.data()), bitmap.width,
                    bitmap.height, 4, bitmap.width * 4);
    engine.SetSourceResolution(150);
    engine.Recognize(nullptr);
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    words = 0;
    if (iterator) {
        do {
            std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_WORD));
            int left, top, right, bottom;
            iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            if (text) ++words;
        } while (iterator->Next(tesseract::RIL_WORD));
    }
}

// The engine alone on the decoded image.
double engineAlone(const platform::ui::Bitmap& bitmap, std::size_t& words) {
    const auto start = std::chrono::steady_clock::now();
    recognise(bitmap, words);
    return bench::secondsSince(start);
}

// The floor of a scan: the page's PNG from its Base64 text, decoded, then the engine alone on it.
double decodeAndRecognise(const std::string& base64, std::size_t& words) {
    const auto start = std::chrono::steady_clock::now();
    const auto png = platform::foundation::base64Decoded(base64);
    const auto image = png ? platform::ui::ImageCodec::decode(*png) : std::nullopt;
    if (!image || !image->pixels()) throw std::runtime_error("the page does not decode");
    recognise(*image->pixels(), words);
    return bench::secondsSince(start);
}

void BM_ScanAgainstFloor(benchmark::State& state) {
    const auto base64 = platform::foundation::base64Encoded(pagePNG());
    const JSON options = {{"imageSource", "INPUT_IMAGE"}, {"inputImageBytes", {"data:image/png;base64," + base64}}};
    auto scanner = cumulexplugindocumentscanner::DocumentScanner::make([](auto, bool) {}, nullptr);
    outside::cumulex::TestConnection connection(*scanner);
    std::vector<double> scans, floors, pairRatios;
    std::size_t words = 0;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            scans.push_back(scanThroughBridge(connection, options));
            floors.push_back(decodeAndRecognise(base64, words));
            pairRatios.push_back(scans.back() / floors.back());
        }
    }
    const double scan = bench::median(scans), floor = bench::median(floors);
    state.counters["scan_median_s"] = scan;
    state.counters["floor_median_s"] = floor;
    state.counters["scan_to_floor"] = scan / floor;
    // Each scan against the floor run right after it: a load that drifts slowly does not move it.
    state.counters["pair_ratio_median"] = bench::median(pairRatios);
    state.counters["words"] = double(words);
}

BENCHMARK(BM_ScanAgainstFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int kEnginesAtOnce = 8;
constexpr int kBatches = 5;

void BM_EightEnginesAtOnceAgainstOne(benchmark::State& state) {
    const auto decoded = platform::ui::ImageCodec::decode(pagePNG());
    const auto& bitmap = *decoded->pixels();
    std::vector<double> alone, together;
    std::size_t words = 0;
    for (auto _ : state) {
        for (int batch = 0; batch < kBatches; ++batch) {
            alone.push_back(engineAlone(bitmap, words));
            std::vector<double> seconds(kEnginesAtOnce);
            std::vector<std::size_t> counts(kEnginesAtOnce);
            std::vector<std::thread> threads;
            for (int i = 0; i < kEnginesAtOnce; ++i) {
                threads.emplace_back([&, i] { seconds[i] = engineAlone(bitmap, counts[i]); });
            }
            for (auto& thread : threads) thread.join();
            together.insert(together.end(), seconds.begin(), seconds.end());
        }
    }
    const double one = bench::median(alone), eight = bench::median(together);
    state.counters["one_median_s"] = one;
    state.counters["eight_each_median_s"] = eight;
    state.counters["eight_each_max_s"] = *std::max_element(together.begin(), together.end());
    state.counters["eight_to_one"] = eight / one;
    state.counters["words"] = double(words);
}

BENCHMARK(BM_EightEnginesAtOnceAgainstOne)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()

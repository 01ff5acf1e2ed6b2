// A log line's cost to the code that logs it: the SDK's file logger (QVFileLogger::append) beside the
// floor, one write(2) of the same line to a file kept open for appending, moved aside at the same cap as
// the logger's (the rename and a new file, the size counted in memory). Both hand each line to the kernel
// before they return, as a log read after a crash needs; what the logger does beyond the floor is the
// check of its place before each line (the data root and user, one stat of the file's path, whose size
// counts other writers' lines) and the line's cut. Lines of the prefetcher's "Address Status" size
// (about 90 bytes), 10,000 a round, the two sides alternating for 9 rounds after one warm-up each; prints
// the medians of each side's µs a line and their ratio (logger to floor), and of each side's processor µs
// a line (every thread of the process).
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Outside/QuorvaneSDK/QVFileLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLinesPerRound = 10'000;
constexpr int kRounds = 9;

std::string lineOf(int index) {
    return "INFO Address Status completed Account.view-" + std::to_string(100'000 + index) +
           " a0B5f000001AbCdEAK quickAction Account.Call";
}

// The floor: whole lines to an open file, moved aside at the cap.
class PlainLog {
public:
    explicit PlainLog(std::filesystem::path file) : file_(std::move(file)) { open(); }
    ~PlainLog() { ::close(fd_); }
    PlainLog(const PlainLog&) = delete;
    PlainLog& operator=(const PlainLog&) = delete;

    void append(const std::string& line) {
        std::string text = line;
        text += '\n';
        if (size_ + text.size() > outside::quorvanesdk::QVFileLogger::kDefaultMaxFileBytes) {
            std::filesystem::rename(file_, file_.string() + ".1");
            ::close(fd_);
            open();
        }
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("write failed");
        size_ += text.size();
    }

private:
    void open() {
        fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0) throw std::runtime_error("cannot open the floor's file");
        size_ = static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END));
    }

    std::filesystem::path file_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

// Processor time of every thread of the process so far.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Round {
    double microseconds;           // wall time a line
    double processorMicroseconds;  // processor time a line, every thread
};

template <class Log>
Round roundOf(Log& log, const std::vector<std::string>& lines) {
    const auto processorBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& line : lines) log.append(line);
    const auto count = static_cast<double>(lines.size());
    return {bench::secondsSince(start) * 1e6 / count, (processorSeconds() - processorBefore) * 1e6 / count};
}

void BM_LineAgainstOneWrite(benchmark::State& state) {
    testsupport::TemporaryDataRoot root("FileLoggerBench.");
    outside::quorvanesdk::QVFileLogger logger("FileLoggerBench");
    PlainLog plain(root.path() / "plain.log");
    std::vector<std::string> lines;
    for (int i = 0; i < kLinesPerRound; ++i) lines.push_back(lineOf(i));
    std::vector<Round> loggerRounds, floorRounds;
    roundOf(logger, lines);
    roundOf(plain, lines);
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            loggerRounds.push_back(roundOf(logger, lines));
            floorRounds.push_back(roundOf(plain, lines));
        }
    }
    const auto medianOf = [](const std::vector<Round>& rounds, double Round::*field) {
        std::vector<double> values;
        for (const auto& round : rounds) values.push_back(round.*field);
        return bench::median(values);
    };
    const double loggerMedian = medianOf(loggerRounds, &Round::microseconds);
    const double floorMedian = medianOf(floorRounds, &Round::microseconds);
    state.counters["logger_us_per_line"] = loggerMedian;
    state.counters["floor_us_per_line"] = floorMedian;
    state.counters["logger_to_floor"] = loggerMedian / floorMedian;
    state.counters["logger_cpu_us_per_line"] = medianOf(loggerRounds, &Round::processorMicroseconds);
    state.counters["floor_cpu_us_per_line"] = medianOf(floorRounds, &Round::processorMicroseconds);
}
BENCHMARK(BM_LineAgainstOneWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()

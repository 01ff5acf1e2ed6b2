/*
 * Prints a run's step lines and writes its dump files. begin() replaces the one current step,
 * dump() and pictureWritten() add names to it, and end() turns them into the printed line and
 * closes it. With no step open, a picture's path is printed at once, and so is a dump when
 * verbose. open() has to come first, since the folder names it stores go into the file paths and
 * the printed ones.
 */
#include "TestSupport/HostRunner/TourOutput.h"

#include "Platform/Foundation/ApplicationData.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

long TourOutput::hundredths(double seconds) { return std::lround(seconds * 100); }

std::string TourOutput::secondsText(long hundredths) {
    std::ostringstream text;
    // The sign is printed apart because the whole part can lose it: -5 gives 0 whole seconds and 5
    // hundredths, printed "-0.05s".
    text << (hundredths < 0 ? "-" : "") << std::labs(hundredths) / 100 << "." << std::setw(2) << std::setfill('0')
         << std::labs(hundredths) % 100 << "s";
    return text.str();
}

TourOutput::TourOutput(std::ostream& out, std::filesystem::path runFolder, bool verbose)
    : out_(out), runFolder_(std::move(runFolder)), verbose_(verbose) {}

void TourOutput::open(Folders folders) {
    folders_ = std::move(folders);
    // Each run takes every picture and dump again: what an earlier run left would read as this one's. A
    // dump shows records, so the folders are their owner's only, like the data root.
    for (const auto& folder : {folders_.dumps, folders_.pictures}) {
        std::filesystem::remove_all(runFolder_ / folder);
        platform::foundation::ApplicationData::createPrivateFolder(runFolder_ / folder);
    }
}

void TourOutput::begin(int number, std::string name) {
    step_ = Step{number, std::move(name), Clock::now(), {}, {}};
    open_ = true;
}

double TourOutput::end(const std::string& what) {
    return end([&](double) { return what; });
}

double TourOutput::end(const std::function<std::string(double seconds)>& what) {
    // Read once, before `what` runs, so that the figures it makes and the time at the end of the
    // line come from one reading.
    const double seconds = elapsed();
    out_ << step_.number << " " << step_.name << ": " << what(seconds);
    if (!step_.pictures.empty()) {
        out_ << (step_.pictures.size() == 1 ? "; screen: " : "; screens: ");
        for (std::size_t index = 0; index < step_.pictures.size(); ++index) {
            out_ << (index ? ", " : "") << shownPath(step_.pictures[index]);
        }
    }
    out_ << " (" << secondsText(hundredths(seconds)) << ")\n";
    if (verbose_) {
        for (const auto& name : step_.dumps) {
            // The text comes back from the file, so a name dumped twice in one step prints the
            // later text twice.
            std::ifstream file(runFolder_ / folders_.dumps / (name + ".txt"));
            out_ << name << ":\n" << file.rdbuf() << "\n";
        }
    }
    out_ << std::flush;
    open_ = false;
    return seconds;
}

double TourOutput::elapsed() const {
    return open_ ? std::chrono::duration<double>(Clock::now() - step_.start).count() : 0;
}

void TourOutput::restartClock() { step_.start = Clock::now(); }

const std::string& TourOutput::stepName() const {
    // Static because the function returns a reference, which has to outlive the call.
    static const std::string kRun = "run";
    return open_ ? step_.name : kRun;
}

std::string TourOutput::place() const {
    // end() leaves the step's number and name in place, so only the default 0 means that none has
    // begun; a step must not be numbered 0.
    if (step_.number == 0) return {};
    return (open_ ? "at step " : "after step ") + std::to_string(step_.number) + ", " + step_.name;
}

void TourOutput::dump(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete when end()
    // reads it.
    std::ofstream(runFolder_ / folders_.dumps / (name + ".txt")) << text << "\n";
    if (!open_) {
        if (verbose_) out_ << name << ":\n" << text << std::endl;
        return;
    }
    step_.dumps.push_back(name);
}

std::filesystem::path TourOutput::picturePath(const std::string& name) const {
    return runFolder_ / folders_.pictures / (name + ".png");
}

void TourOutput::pictureWritten(const std::string& name) {
    // Counts over the whole run: neither open() nor begin() sets it back.
    ++pictures_;
    if (open_) {
        step_.pictures.push_back(name);
    } else {
        out_ << "screen: " << shownPath(name) << std::endl;
    }
}

std::string TourOutput::shownPath(const std::string& name) const { return folders_.pictures + "/" + name + ".png"; }

std::string TourOutput::foldersText() const {
    if (folders_.pictures == folders_.dumps) return "pictures and dumps in " + folders_.pictures + "/";
    return "pictures in " + folders_.pictures + "/, dumps in " + folders_.dumps + "/";
}

}  // namespace testsupport

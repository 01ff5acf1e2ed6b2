// What a run of the entry prints and leaves beside its output: one line a tour step ("<n> <step>: <what was
// shown>; screen: screens/<name>.png (<seconds>s)"), each screen's dump written to "<run folder>/dumps/<name>.txt"
// (and printed under its step's line only when verbose), and the count of pictures written. The folders are
// the tour's own (TourFolders.h: screens-<n>/, dumps-<n>/) or an interactive session's (session/ for both),
// so that a session leaves the tour's pictures as they were; they are made when the tour starts (open()), so
// that a run that fails before makes none.
//
// Thread safety: main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

class TourOutput {
public:
    // Where pictures and dumps go, relative to the run folder.
    struct Folders {
        std::string pictures;
        std::string dumps;
    };
    static Folders sessionFolders() { return {"session", "session"}; }

    // With no folders yet.
    TourOutput(std::ostream& out, std::filesystem::path runFolder, bool verbose);
    TourOutput(const TourOutput&) = delete;
    TourOutput& operator=(const TourOutput&) = delete;

    // The tour starts: empties `folders` (what an earlier run left would read as this one's) and makes them,
    // mode 0700 (the run folder too when it is new). Throws std::filesystem::filesystem_error.
    void open(Folders folders);

    std::ostream& out() { return out_; }
    // REQUIRES: open.
    const Folders& folders() const { return folders_; }
    bool verbose() const { return verbose_; }

    // Starts step `number` named `name`: its clock, pictures and dumps begin. A step still open is
    // dropped unprinted (it failed). REQUIRES: open.
    void begin(int number, std::string name);
    // Prints the open step's line: "<n> <name>: <what>", the paths of its pictures and its time; then, when
    // verbose, its dumps. Returns the step's time in seconds. REQUIRES: a step is open.
    double end(const std::string& what);
    // The same, with `what` made from the step's time in seconds, so that the figures it prints can add up
    // to the time the line ends with.
    double end(const std::function<std::string(double seconds)>& what);
    // The open step's seconds so far (0 with none).
    double elapsed() const;
    // The open step's clock starts again from now: what the step did before is the harness's own work,
    // not the program's (the test server's stop, which waits out its idle kept-alive connections).
    void restartClock();
    // The open step's name ("run" with none), for the failure of what it waits for.
    const std::string& stepName() const;
    // Where the tour is, by the number and name its lines print: "at step 12, online" while a step is open,
    // "after step 4, record page" once it ended and until the next begins; "" before the first.
    std::string place() const;

    // Writes `text` as "<run folder>/<dumps>/<name>.txt"; the open step prints it when verbose.
    void dump(const std::string& name, const std::string& text);
    // The file of picture `name` ("<run folder>/<pictures>/<name>.png").
    std::filesystem::path picturePath(const std::string& name) const;
    // Counts a picture written to picturePath(`name`) and lists it on the open step's line (printed at
    // once when no step is open).
    void pictureWritten(const std::string& name);
    int pictures() const { return pictures_; }

    // `seconds` in hundredths, as the lines print them; "0.38s" for 38.
    static long hundredths(double seconds);
    static std::string secondsText(long hundredths);

    // "<pictures>/<name>.png": a picture's path as the lines print it, relative to the run folder.
    std::string shownPath(const std::string& name) const;
    // "pictures in screens/, dumps in dumps/", or "pictures and dumps in session/".
    std::string foldersText() const;

private:
    struct Step {
        int number = 0;
        std::string name;
        std::chrono::steady_clock::time_point start;
        std::vector<std::string> pictures;
        std::vector<std::string> dumps;
    };

    std::ostream& out_;
    const std::filesystem::path runFolder_;
    Folders folders_;
    const bool verbose_;
    bool open_ = false;
    Step step_;
    int pictures_ = 0;
};

}  // namespace testsupport

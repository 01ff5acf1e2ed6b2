/*
 * Builds the row for one console task, with a status mark on the left and a column of texts beside
 * it. body() reads the task afresh at each build and grows the column step by step: name and
 * timings first, then the note, then the error. The helpers hold no state and just style what they
 * are given.
 */
#include "Corvessa/Console/Views/TaskRowView.h"

#include "Platform/Declarative/Builders.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Success shows in both the shape and the color, so the mark can be read without telling green
// from red. The symbol is made resizable before the frame gives it its 24 by 24 size.
d::Element statusMark(bool isSuccess) {
    auto mark = isSuccess ? ui::Image::system("checkmark.diamond.fill") : ui::Image::system("xmark.diamond.fill");
    return d::image(std::move(mark))
        .resizable()
        .foregroundColor(ui::Color::system(isSuccess ? ui::SystemColor::green : ui::SystemColor::red))
        .frame({.width = 24, .height = 24, .alignment = d::Alignment::center});
}

// The duration and the start time, each behind its symbol.
d::Element timings(const ConsoleTask& task) {
    return d::hstack({}, d::hstack({}, d::image(ui::Image::system("hourglass")), d::text(" " + task.duration())),
                     d::hstack({}, d::image(ui::Image::system("clock")), d::text(" " + task.timestamp())), d::spacer())
        .foregroundColor(ui::Color::system(ui::SystemColor::secondary))
        .font(ui::Font::style(ui::TextStyle::subheadline, ui::FontDesign::monospaced));
}

}  // namespace

d::Element TaskRowView::body(d::BuildContext&) const {
    std::vector<d::Element> details{d::text(task_->name()).font(ui::Font::style(ui::TextStyle::title3)),
                                    timings(*task_)};
    // The note may be absent or present but empty; both are skipped, so that no spacer and blank
    // line are left in the column.
    if (auto note = task_->note(); note && !note->empty()) {
        details.push_back(d::spacer());
        details.push_back(d::text(*note)
                              .foregroundColor(ui::Color::system(ui::SystemColor::secondary))
                              .font(ui::Font::style(ui::TextStyle::callout)));
    }
    // Tested apart from the note and from isSuccess(), so a task may show a note, an error, both
    // or neither, and a successful task still shows its error text.
    if (auto error = task_->error(); error && !error->empty()) {
        details.push_back(d::spacer());
        details.push_back(d::text(*error)
                              .foregroundColor(ui::Color::system(ui::SystemColor::red))
                              .font(ui::Font::style(ui::TextStyle::callout).bold()));
    }
    return d::hstack({d::Alignment::top}, statusMark(task_->isSuccess()),
                     d::vstack({d::Alignment::leading}, std::move(details)), d::spacer());
}

}  // namespace corvessa

// The action bar and its more-actions sheet, headless, beside their floors in one run. An icon as an entry
// or a row shows it is the action's PNG decoded and drawn at the size it shows (16 points on a 32-point
// disc of the action's colour): no first showing of an icon can do less.
// - Bar fill: reload() of 30 actions with embedded 120-pixel PNG icons until every entry (the bar makes
//   all 30) shows its icon (the main queue drained), beside making the same 30 icons alone.
// - Sheet open: a tap on the More entry of a bar of 30 such actions until the sheet's visible rows show
//   their icons, beside the least program that shows the same rows: a plain table view of 30 rows, of the
//   sheet's table's size and row height, put on the screen until each visible row shows its action's title
//   and its icon.
// Runs of each kind alternate; the counters are both medians (ms) and their ratio.
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;
using bench::median;
using platform::dispatch::MainQueue;

constexpr int kActions = 30;
constexpr int kRunsPerIteration = 10;

// A 120 x 120 PNG; each action gets its own shade, so no two icons are the same bytes.
std::string iconPNG(int shade) {
    auto image = ui::GraphicsImageRenderer({120, 120}, 1).image([&](ui::GraphicsContext& context) {
        context.setFillColor(ui::Color::rgb255(shade, 40, 200));
        context.fillEllipse({{10, 10}, {100, 100}});
    });
    return ui::ImageCodec::encodePNG(*image);
}

class Actions : public yarrowel::NativeActionBarViewDataSource, public yarrowel::NativeActionBarViewDelegate {
public:
    Actions() {
        for (int index = 0; index < kActions; ++index) {
            pngs.push_back(iconPNG(index * 8));
            models.emplace_back(std::nullopt, "action" + std::to_string(index), "Action " + std::to_string(index),
                                "#0070D2", pngs.back(), "", std::nullopt, "dev" + std::to_string(index), std::nullopt,
                                16, 16);
        }
    }
    int numberOfActions() override { return kActions; }
    bool isEmpty() override { return false; }
    std::optional<yarrowel::ActionModel> modelForIndex(int index) override { return models.at(index); }
    std::vector<yarrowel::ActionModel> actionModels() override { return models; }
    void didSelectAction(int) override {}

    std::vector<std::string> pngs;
    std::vector<yarrowel::ActionModel> models;
};

class NoImages : public yarrowel::YarrowelImageProvider {
public:
    void image(const platform::foundation::URL&, const std::string&, Completion completion) override {
        completion(std::nullopt);
    }
};

class RootPresenter : public yarrowel::YarrowelMoreActionsPresenterProvider {
public:
    std::shared_ptr<ui::ViewController> presenter(yarrowel::NativeActionBarView&) override { return root.lock(); }
    std::weak_ptr<ui::ViewController> root;
};

// The icon as the screen shows it: the picture drawn at 16 points on a 32-point disc of the action's colour.
std::optional<ui::Image> shownIcon(const std::string& png) {
    const auto decoded = ui::ImageCodec::decode(png);
    if (!decoded) return std::nullopt;
    return ui::GraphicsImageRenderer({32, 32}, ui::Application::shared().mainScreen().scale)
        .image([&](ui::GraphicsContext& context) {
            context.setFillColor(ui::Color::rgb255(0x00, 0x70, 0xD2));
            context.fillEllipse({{0, 0}, {32, 32}});
            context.draw(*decoded, {{8, 8}, {16, 16}});
        });
}

// Thirty rows, each its action's title and its icon.
class IconRows : public ui::TableViewDataSource {
public:
    explicit IconRows(const std::vector<std::string>& pngs) : pngs_(pngs) {}
    int numberOfRows(ui::TableView&, int) override { return kActions; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
        auto cell = table.dequeueReusableCell("Row", indexPath);
        cell->textLabel()->setText("Action " + std::to_string(indexPath.row));
        cell->imageView()->setImage(shownIcon(pngs_.at(static_cast<std::size_t>(indexPath.row))));
        return cell;
    }

private:
    const std::vector<std::string>& pngs_;
};

struct Screen {
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<Actions> actions = std::make_shared<Actions>();
    std::shared_ptr<RootPresenter> presenters = std::make_shared<RootPresenter>();
    std::shared_ptr<yarrowel::YarrowelConfiguration> configuration = std::make_shared<yarrowel::YarrowelConfiguration>(
        [] {
            using Colors = yarrowel::YarrowelAppearance::Colors;
            using Fonts = yarrowel::YarrowelAppearance::Fonts;
            return std::make_shared<yarrowel::YarrowelAppearance>(Colors::blue(), Colors::moreActions(),
                                                                  Fonts::moreActions(), Colors::actionTitle(),
                                                                  Fonts::actionTitle(), Colors::iconBackgroud(), true);
        },
        [] { return std::make_shared<NoImages>(); }, [this] { return presenters; });
    std::shared_ptr<yarrowel::NativeActionBarView> bar;
    std::size_t sheetRows = 0;  // visible rows at the last open
    std::size_t floorRows = 0;
    ui::Size sheetTableSize{390, 844};  // the sheet's table at the last open
    double sheetRowHeight = 44;

    Screen() {
        scope.window()->setRootViewController(root);
        presenters->root = root;
        bar = ui::make<yarrowel::NativeActionBarView>(ui::Rect{{0, 100}, {390, 73}}, *configuration);
        root->view()->addSubview(bar);
        bar->dataSource = actions;
        bar->delegate = actions;
        MainQueue::drain();
    }

    bool barShowsIcons() const {
        for (const auto& entry : bar->getActionViews()) {
            if (!entry->isMore() && !entry->imageView()->image()) return false;
        }
        return !bar->getActionViews().empty();
    }

    double barFillSeconds() {
        const auto start = std::chrono::steady_clock::now();
        bar->reload();
        do MainQueue::drain();
        while (!barShowsIcons());
        return bench::secondsSince(start);
    }

    double iconsSeconds() const {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& png : actions->pngs) benchmark::DoNotOptimize(shownIcon(png));
        return bench::secondsSince(start);
    }

    static bool rowsShowIcons(ui::TableView& table) {
        for (const auto& cell : table.visibleCells()) {
            auto row = std::dynamic_pointer_cast<yarrowel::MoreActionsTableViewCell>(cell);
            if (!row || !row->iconImageView.lock()->image()) return false;
        }
        return !table.visibleCells().empty();
    }

    static bool rowsShowImages(ui::TableView& table) {
        for (const auto& cell : table.visibleCells()) {
            if (!cell->imageView()->image()) return false;
        }
        return !table.visibleCells().empty();
    }

    // Lets the presentation end on the manual clock, then takes it down.
    void dismissAll() {
        driver.settle();
        root->dismiss(false);
        driver.settle();
    }

    double sheetOpenSeconds() {
        auto more = bar->getActionViews().at(3);
        const auto start = std::chrono::steady_clock::now();
        more->coverButton()->sendActions(ui::ControlEvents::touchUpInside);
        auto sheet = std::dynamic_pointer_cast<yarrowel::MoreActionsViewController>(root->presentedViewController());
        do MainQueue::drain();
        while (!rowsShowIcons(*sheet->table()));
        const double seconds = bench::secondsSince(start);
        sheetRows = sheet->table()->visibleCells().size();
        sheetTableSize = sheet->table()->frame().size;
        sheetRowHeight = sheet->table()->rowHeight;
        dismissAll();
        return seconds;
    }

    // A plain table of the sheet's table's size put on the screen until its visible rows show their icons.
    double plainTableSeconds() {
        auto rows = std::make_shared<IconRows>(actions->pngs);
        const auto start = std::chrono::steady_clock::now();
        auto table = ui::make<ui::TableView>(ui::Rect{{0, 0}, sheetTableSize}, ui::TableStyle::plain);
        table->rowHeight = sheetRowHeight;
        table->registerCellClass<ui::TableViewCell>("Row");
        table->dataSource = rows;
        root->view()->addSubview(table);
        table->reloadData();
        do {
            table->layoutIfNeeded();
            MainQueue::drain();
        } while (!rowsShowImages(*table));
        const double seconds = bench::secondsSince(start);
        floorRows = table->visibleCells().size();
        table->removeFromSuperview();
        driver.settle();
        return seconds;
    }
};

void report(benchmark::State& state, const std::vector<double>& measured, const std::vector<double>& baseline,
            const char* measuredName, const char* baselineName) {
    const double measuredMedian = median(measured), baselineMedian = median(baseline);
    state.counters[measuredName] = measuredMedian * 1000;
    state.counters[baselineName] = baselineMedian * 1000;
    state.counters["ratio"] = measuredMedian / baselineMedian;
}

void BM_BarFillBesideIcons(benchmark::State& state) {
    Screen screen;
    std::vector<double> fill, decode;
    for (auto _ : state) {
        for (int run = 0; run < kRunsPerIteration; ++run) {
            fill.push_back(screen.barFillSeconds());
            decode.push_back(screen.iconsSeconds());
        }
    }
    report(state, fill, decode, "bar_fill_median_ms", "floor_median_ms");
}
BENCHMARK(BM_BarFillBesideIcons)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SheetOpenBesidePlainTable(benchmark::State& state) {
    Screen screen;
    screen.barFillSeconds();
    std::vector<double> sheet, plain;
    for (auto _ : state) {
        for (int run = 0; run < kRunsPerIteration; ++run) {
            sheet.push_back(screen.sheetOpenSeconds());
            plain.push_back(screen.plainTableSeconds());
        }
    }
    report(state, sheet, plain, "sheet_open_median_ms", "floor_median_ms");
    state.counters["sheet_rows"] = static_cast<double>(screen.sheetRows);
    state.counters["floor_rows"] = static_cast<double>(screen.floorRows);
}
BENCHMARK(BM_SheetOpenBesidePlainTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCH_PROGRAM_MAIN()

// The action bar and its more-actions sheet, headless, beside baselines in one run:
// - Bar fill: reload() of 30 actions with embedded 120-pixel PNG icons until every entry shows its icon
//   (the main queue drained), beside decoding the same 30 PNGs alone.
// - Sheet open: a tap on the More entry of a bar of 30 such actions until the sheet's visible rows show
//   their icons, beside presenting a plain table view controller of 30 text rows until its rows show.
// Runs of each kind alternate; the counters are both medians (ms) and their ratio.
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"

#include "Bench/BenchTiming.h"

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

// Thirty text rows.
class TextRows : public ui::TableViewDataSource {
public:
    int numberOfRows(ui::TableView&, int) override { return kActions; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
        auto cell = table.dequeueReusableCell("Row", indexPath);
        cell->textLabel()->setText("Action " + std::to_string(indexPath.row));
        return cell;
    }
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

    double decodeSeconds() const {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& png : actions->pngs) benchmark::DoNotOptimize(ui::ImageCodec::decode(png));
        return bench::secondsSince(start);
    }

    static bool rowsShowIcons(ui::TableView& table) {
        for (const auto& cell : table.visibleCells()) {
            auto row = std::dynamic_pointer_cast<yarrowel::MoreActionsTableViewCell>(cell);
            if (!row || !row->iconImageView.lock()->image()) return false;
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
        dismissAll();
        return seconds;
    }

    double plainTableSeconds() {
        auto rows = std::make_shared<TextRows>();
        const auto start = std::chrono::steady_clock::now();
        auto controller = ui::make<ui::TableViewController>(ui::TableStyle::plain);
        auto table = controller->tableView();
        table->registerCellClass<ui::TableViewCell>("Row");
        table->dataSource = rows;
        table->reloadData();
        root->present(controller, true);
        do MainQueue::drain();
        while (table->visibleCells().empty());
        const double seconds = bench::secondsSince(start);
        dismissAll();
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

void BM_BarFillAgainstDecoding(benchmark::State& state) {
    Screen screen;
    std::vector<double> fill, decode;
    for (auto _ : state) {
        for (int run = 0; run < kRunsPerIteration; ++run) {
            fill.push_back(screen.barFillSeconds());
            decode.push_back(screen.decodeSeconds());
        }
    }
    report(state, fill, decode, "bar_fill_median_ms", "decode_median_ms");
}
BENCHMARK(BM_BarFillAgainstDecoding)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SheetOpenAgainstPlainTable(benchmark::State& state) {
    Screen screen;
    screen.barFillSeconds();
    std::vector<double> sheet, plain;
    for (auto _ : state) {
        for (int run = 0; run < kRunsPerIteration; ++run) {
            sheet.push_back(screen.sheetOpenSeconds());
            plain.push_back(screen.plainTableSeconds());
        }
    }
    report(state, sheet, plain, "sheet_open_median_ms", "plain_table_median_ms");
}
BENCHMARK(BM_SheetOpenAgainstPlainTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

/*
 * Builds the element tree of the assistant panel from the view model's two lists and the host's
 * callbacks. The body observes the view model, then stacks the top bar, the timeline and the
 * bottom part with flexible space between them. The build context is passed down only to the
 * bottom part, because the message field keeps its text there as state. User actions leave through
 * the callbacks; nothing here changes the lists.
 */
#include "Ravensel/AIComponents/AISessionContainer.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Utilities/RavenselBundle.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// A text of the host's table, the key itself when the table has none.
std::string hostText(const char* key) {
    // The keys are themselves readable text, so without an entry for "Clear" the button still
    // reads "Clear".
    return platform::foundation::textOf(*platform::foundation::Bundle::main(), key).value_or(key);
}

// The hex text is parsed once, on the first call; the static makes the returned reference valid
// for later builds.
const ui::Color& grey() {
    static const ui::Color color = colorFromHex("#747474");
    return color;
}

d::Element TimelineLine() {
    return d::rectangle().fill(colorFromHex("#A0A0A0")).frame({.width = 2, .height = 20}).padding(ui::Edges::leading, 14);
}

// Both the timeline and the bottom row go through here, so a change to how layout views are
// rendered reaches both.
d::Element mapped(const kestrimo::UVMView& view, const ComponentContext& context) {
    return d::component<UVMMap>(view, context);
}

}  // namespace

d::Element AISessionContainer::body(d::BuildContext& ctx) const {
    // The sections below merely read the lists with get(); this observation is what ties a new
    // list to a rebuild of the panel.
    ctx.observe(viewModel);
    return d::vstack(d::StackSpec{d::Alignment::center}, TopContent().padding(ui::Edges::top, 12), d::spacer(),
                     TimelineContent().padding(ui::Edges::top, 10), d::spacer(), BottomContent(ctx))
        .padding(ui::Edges::top | ui::Edges::leading | ui::Edges::trailing, 12)
        .background(colorFromHex("#E5E5E5"), ui::Edges::all);
}

d::Element AISessionContainer::TopContent() const {
    auto close = d::button(onClose, d::image(ui::Image::system("xmark"))
                                        .foregroundColor(grey())
                                        .font(ui::Font::system(14, ui::FontWeight::semibold))
                                        .background(d::circle().fill(ui::Color::white()).frame({.width = 30, .height = 30})))
                     .padding(ui::Edges::leading, 8);
    // A logo missing from the bundle gives an empty image, so the title text is still built.
    auto logo = ui::Image::named("sagewell", ravenselBundle()).value_or(ui::Image());
    auto title = d::hstack(d::StackSpec{d::Alignment::center},
                           d::image(logo).resizable().aspectRatio(std::nullopt, d::ContentMode::fit).frame({.width = 24}),
                           d::text(hostText("Sagewell GPT")).font(ui::Font::system(17, ui::FontWeight::medium)))
                     .padding(ui::Edges::leading, 42);
    // A spacer takes the button's place when it is hidden, so the row has five children either
    // way.
    auto clear = showClear ? d::button(hostText("Clear"), onClear) : d::spacer();
    return d::hstack(d::StackSpec{d::Alignment::center}, std::move(close), d::spacer(), std::move(title), d::spacer(),
                     std::move(clear));
}

d::Element AISessionContainer::TimelineContent() const {
    std::vector<d::Element> entries;
    for (const auto& view : viewModel->timelineComponents.get()) {
        // The connector line and its view share one id, so they are matched as a pair when the
        // list changes. Ids must differ within the list for entries to be told apart.
        entries.push_back(d::group(TimelineLine(), mapped(view, context)).id(view.id.uuidString()));
    }
    // The stack's spacing is 0, so no gap of its own separates an entry from the next connector
    // line.
    return d::scrollView(d::ScrollSpec{ui::Axis::vertical, true},
                         d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(entries)));
}

d::Element AISessionContainer::BottomContent(d::BuildContext& ctx) const {
    std::vector<d::Element> views;
    for (const auto& view : viewModel->bottomComponents.get()) {
        // The id goes straight on the view, as there is no connector line to group it with. An
        // empty list leaves an empty row above the field.
        views.push_back(mapped(view, context).id(view.id.uuidString()));
    }
    return d::vstack(d::StackSpec{d::Alignment::center, 4}, d::hstack(d::StackSpec{d::Alignment::center}, std::move(views)),
                     InteractionContent(ctx).padding(ui::Edges::horizontal, 4));
}

d::Element AISessionContainer::InteractionContent(d::BuildContext& ctx) const {
    // The state is found again by its key on each build; the empty string is only its starting
    // value.
    auto messageText = ctx.state("messageText", std::string());
    // The closures below hold their own copy of the callback instead of this component, which is a
    // value and may be gone when the user types.
    const auto send = onUserInput;
    auto field = d::textField(hostText("Send a Message to Sagewell GPT."), messageText.binding())
                     .frame({.height = 44})
                     .autocorrectionDisabled(true)
                     .textFieldStyle(d::TextFieldStyle::roundedBorder)
                     .onSubmit([send, messageText] { send({{"textSubmit", messageText.get()}}); })
                     .onChange(messageText.get(), [send](const d::AnyValue& text) {
                         // The watched value is a std::string, so the typed get finds one to
                         // dereference; if the state's type changes, this must change with it.
                         // Typing "Hi" letter by letter sends "H", then "Hi".
                         send({{"textChange", *text.get<std::string>()}});
                     });
    if (!voiceInputEnabled) return d::hstack(d::StackSpec{d::Alignment::center, 10}, std::move(field));
    // Only reports the tap, with a fixed text as its value; no audio is recorded here.
    auto microphone = d::button([send] { send({{"microphone", "content"}}); },
                                d::image(ui::Image::system("mic.fill"))
                                    .foregroundColor(grey())
                                    .font(ui::Font::system(20, ui::FontWeight::medium)));
    return d::hstack(d::StackSpec{d::Alignment::center, 10}, std::move(field), std::move(microphone));
}

}  // namespace ravensel

/*
 * Renders one tree packed with inputs, a remote image, an attributed text and two nested
 * presentations, and compares its whole dump with the expected text. A fake loader then answers
 * the image request, and a second dump must show the new phase. The string pins the dump format,
 * so a change to how a modifier is printed has to be made here too.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/State.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/UI/Testing/FakeImageLoader.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

const ui::Color kGreen = ui::Color::rgb255(0x04, 0x84, 0x4B);

TEST_F(DeclarativeTest, TheDumpShowsInputsRemoteImagesAttributedTextsAndOpenPresentations) {
    auto loader = std::make_shared<ui::FakeImageLoader>();
    Environment environment;
    // The host gets this loader through its environment, so the request stays open until the test
    // resolves it.
    environment.imageLoader = loader;
    ui::AttributedString name("Acme ");
    // Only the second run has a color. The dump prints the first as plain "Acme " and the second
    // with #04844B, after the joined text.
    name.append(ui::AttributedString("Corp", {kGreen, std::nullopt}));
    Host host(parent([&](BuildContext& ctx) {
                  // Starts as true, so the sheet is open in the first render without a tap.
                  auto sheet = ctx.state("sheet", true);
                  // One state value backs both the text field and the search field, so "ac" is the
                  // text the field shows in the dump.
                  auto term = ctx.state<std::string>("term", "ac");
                  auto note = ctx.state<std::string>("note", "");
                  return vstack(
                             {}, text(name).textSelection(true),
                             textField("Message", term.binding())
                                 .textFieldStyle(TextFieldStyle::roundedBorder)
                                 .autocorrectionDisabled()
                                 .keyboardType(KeyboardType::numberPad)
                                 .onSubmit([] {}),
                             textEditor(note.binding()).textInputAutocapitalization(Autocapitalization::never),
                             remoteImage("https://img.example.com/a.png", {}, true).accessibilityIdentifier("avatar"),
                             text("Row")
                                 .swipeActions(HorizontalEdge::trailing, false, {button("Call", [] {}).tint(kGreen)})
                                 .contentShape(rectangle())
                                 .textCase(std::nullopt)
                                 .accessibilityHidden())
                      .searchable(term.binding(), SearchPlacement::navigationBarDrawerAlways, "Search modules")
                      .blockingDrag()
                      .sheet(sheet.binding(), {}, [] {
                          return child([](BuildContext& ctx) {
                              // This state belongs to the child inside the sheet, so the alert is
                              // presented from the sheet's content. The dump therefore lists the
                              // sheet first and the alert after it.
                              auto alert = ctx.state("alert", true);
                              return text("Quick actions")
                                  .presentationDetents({Detent::height(156), Detent::large()})
                                  .alert("Delete?", alert.binding(), [] {
                                      return std::vector<Element>{button("Delete", [] {}, ButtonRole::destructive),
                                                                  button("Cancel", [] {}, ButtonRole::cancel)};
                                  }, [] { return text("It cannot be undone."); });
                          });
                      });
              }),
              environment);
    host.render();

    // The detents are printed twice: on the sheet they apply to and on the text that declares
    // them, with height(156) shortened to h156. The swipe entry gives the edge and the number of
    // actions, not their titles.
    EXPECT_EQ(dump(host), R"(Parent > VStack searchable "Search modules" blockingDrag sheet
  Text "Acme Corp" runs("Acme ", "Corp" #04844B) selectable
  TextField "ac" placeholder "Message" field roundedBorder noAutocorrect keyboard numberPad onSubmit
  TextEditor "" autocap never
  RemoteImage [avatar] "https://img.example.com/a.png" loading spinner
  Text "Row" swipe(trailing 1) contentShape(rect) textCase none a11y(hidden)
presents Sheet detents(h156, large)
  Child > Text "Quick actions" detents(h156, large) alert "Delete?"
presents Alert "Delete?" "It cannot be undone."
  Button(destructive) "Delete"
  Button(cancel) "Cancel"
)");

    loader->resolve("https://img.example.com/a.png", ui::Image::system("person"));
    // The answer reaches the tree only when the queue is drained, so without this settle the dump
    // would still say loading.
    Driver(host, clock).settle();
    // Checks just the image's line, since the rest was compared above; a failure prints the full
    // dump.
    EXPECT_NE(dump(host).find(R"(RemoteImage [avatar] "https://img.example.com/a.png" loaded "person")"),
              std::string::npos)
        << dump(host);
}

}  // namespace
}  // namespace platform::declarative::testing

// The kit's "TitleHeaderView" layout: a root content view holding the name pill button at the top, the
// title label 16 points below it and the spinner at the title's trailing end. The owner passed to
// platform::ui::Nib::instantiate is a MobileHomeTitleHeaderView*.
//
// Thread safety: any thread (the nib registry locks).
#pragma once

namespace jorvale {

// Registers the layout for the kit's bundle unless it is registered there already.
void registerTitleHeaderLayout();

}  // namespace jorvale

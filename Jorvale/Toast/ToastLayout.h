// The kit's "Toast" layout: a root content view holding the box (toastContainer), and in the box the
// message label and the close button, whose tap calls the owner's handleToastTap. The owner passed to
// platform::ui::Nib::instantiate is a Toast*.
//
// Thread safety: any thread (the nib registry locks).
#pragma once

namespace jorvale {

// Registers the layout for the kit's bundle unless it is registered there already.
void registerToastLayout();

}  // namespace jorvale

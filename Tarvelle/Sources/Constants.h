// The static texts of the record browsing and developer screens: the REST API version, the soups of the
// outside document store and the image assets of the developer buttons.
//
// Thread safety: constants; any thread.
#pragma once

namespace tarvelle {

struct Constants {
    static constexpr const char* API_VERSION = "v58.0";
    static constexpr const char* SOUP_KOBJECTS = "KObjects";
    static constexpr const char* SOUP_RECORDS = "Records";
    static constexpr const char* SOUP_QUICK_ACTIONS = "QuickActions";
    static constexpr const char* DRAFT_PLAY_BUTTON_ICON = "play_button";
    static constexpr const char* DRAFT_PAUSE_BUTTON_ICON = "pause_button";
    static constexpr const char* REBOOTSTRAP_BUTTON_ICON = "cloud_download";
};

}  // namespace tarvelle

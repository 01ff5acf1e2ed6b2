/*
 * Runs gtk_init_check in the initialiser of a function-local static, whose one result decides
 * whether each call returns or throws.
 */
#include "Platform/Web/Internal/GtkSetup.h"

#include "Platform/Web/WebViewError.h"

#include <gtk/gtk.h>

namespace platform::web::internal {

void ensureGtk() {
    static const bool available = gtk_init_check(nullptr, nullptr);
    if (!available) throw WebViewError("GTK cannot be set up: no display");
}

}  // namespace platform::web::internal

#include "platform/desktop_dialog.h"

#include <glog/logging.h>
#include <gtk/gtk.h>

namespace platform
{

bool ShowDesktopDialog(const std::string& caption, const std::string& text)
{
    // The client's locale stays as it was (GTK would set it from the environment).
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr))
    {
        LOG(INFO) << "No display for the desktop dialog \"" << caption << "\"";
        return false;
    }
    // Paths in a reason may hold bytes that are no UTF-8; GTK would show nothing for them.
    gchar* shownCaption = g_utf8_make_valid(caption.c_str(), static_cast<gssize>(caption.size()));
    gchar* shownText = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", shownText);
    gtk_window_set_title(GTK_WINDOW(dialog), shownCaption);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    g_free(shownCaption);
    g_free(shownText);
    LOG(INFO) << "Desktop dialog \"" << caption << "\" shown";
    // Returns on its OK button, Escape or the window's close button.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // The window leaves the screen before the caller goes on.
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}

} // namespace platform

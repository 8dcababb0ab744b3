#include "platform/desktop_dialog.h"

#include "platform/end_requests.h"

#include <glog/logging.h>
#include <gtk/gtk.h>

namespace platform
{
namespace
{

// How often the open dialog looks for a termination request, which closes it as its OK button would.
constexpr guint kTerminationPollMs = 100;

gboolean CloseWhenTerminationRequested(gpointer dialog)
{
    if (!TerminationRequested())
        return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    return G_SOURCE_REMOVE;
}

} // namespace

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
    // Returns on its OK button, Escape, the window's close button or a termination request.
    const guint poll = g_timeout_add(kTerminationPollMs, &CloseWhenTerminationRequested, dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_CLOSE)
        g_source_remove(poll);
    else
        LOG(INFO) << "Desktop dialog \"" << caption << "\" closed by a termination request";
    gtk_widget_destroy(dialog);
    // The window leaves the screen before the caller goes on.
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}

} // namespace platform

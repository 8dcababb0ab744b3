/*
 * Shows the patcher's state in a GTK 3 window and passes the user's actions, timer ticks,
 * descriptor events and termination signals to a PatcherWindow. The constructor builds the widgets
 * with the window still hidden; attach then connects the handlers and shows it, and run enters the
 * main loop. State comes in the other direction through render, which changes the widgets to match
 * a ViewState, and appendLog, which adds coloured text. OpenDisplay has to succeed before a view
 * is built, as GTK needs a display. The widgets, event source ids and flags the methods share sit
 * in one Widgets structure.
 */
#include "gtk/gtk_view.h"

#include "settings.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cmath>
#include <csignal>

// The bundle of compiled-in images. The constructor registers it before the first call of Image,
// which could not find its paths otherwise.
extern "C" GResource* refitter_get_resource(void);

namespace refitter
{
namespace
{

constexpr double kUnitX = 1.5;
constexpr double kUnitY = 1.625;
constexpr int kWidthUnits = 301;
constexpr int kHeightUnits = 184;
constexpr int kLogTopUnits = 79;
// The log holds at most this many characters; the oldest go first.
constexpr int kLogLimit = 16777216;

// The dialog's own font is small (8 points at 96 dots per inch); buttons keep to their cells.
const char* const kStyle = "#patcher { font: 11px \"DejaVu Sans\"; }\n"
                           "#patcher button { padding: 0 4px; min-height: 0; }\n"
                           "#patcher checkbutton { padding: 0; }\n"
                           "#status { font: bold 20px \"DejaVu Sans\"; }\n"
                           "#log { font: 12px \"DejaVu Sans Mono\"; }\n"
                           "#log text { background-color: black; color: rgb(224,224,224); }\n";

// The log's colour table, \cf1 to \cf5.
const char* const kLogColours[5] = {"rgb(224,224,224)", "rgb(128,128,128)", "rgb(0,255,255)", "rgb(0,192,192)",
                                    "rgb(240,20,20)"};

// Each value is rounded by itself, halves away from zero: the width of 301 units is 451.5 and
// becomes 452 pixels, a left edge at 7 units is 10.5 and becomes 11.
int PixelsX(double units)
{
    return int(std::lround(units * kUnitX));
}

int PixelsY(double units)
{
    return int(std::lround(units * kUnitY));
}

// Server texts are bytes: what GTK shows must be UTF-8.
std::string Utf8(const std::string& text)
{
    // Bytes that are not valid UTF-8 come back as the replacement character, so a bad text is
    // still shown. The result is a new GLib string, copied and then freed here.
    gchar* valid = g_utf8_make_valid(text.c_str(), gssize(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// The caller owns the returned reference and has to release it. A failed load is reported in the
// error box and gives null.
GdkPixbuf* Image(const char* name)
{
    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_resource((std::string("/refitter/") + name).c_str(), &error);
    if (image == nullptr)
    {
        g_clear_error(&error);
        internalErrorBox("LoadImage() failed for %s", name);
    }
    return image;
}

// True when the text changed.
bool SetLabel(GtkWidget* label, const std::string& text)
{
    // The label holds converted text, so the comparison needs the converted form too: raw bytes
    // that had to be repaired would look changed on each call.
    const std::string valid = Utf8(text);
    if (valid == gtk_label_get_text(GTK_LABEL(label)))
        return false;
    gtk_label_set_text(GTK_LABEL(label), valid.c_str());
    return true;
}

void SetButton(GtkWidget* button, const ButtonState& state)
{
    const std::string valid = Utf8(state.text);
    // The label is set only when it differs, which spares the button a new layout at each render.
    if (valid != gtk_button_get_label(GTK_BUTTON(button)))
        gtk_button_set_label(GTK_BUTTON(button), valid.c_str());
    gtk_widget_set_sensitive(button, state.enabled);
}

void ShowErrorBox(const std::string& title, const std::string& text)
{
    // The text goes in as an argument of "%s", so a percent sign in it is shown and not taken as a
    // format. gtk_dialog_run loops until the box is answered and leaves the box alive, hence the
    // destroy after it.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                            Utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// Calls the window's handler whenever the descriptor is readable.
template <void (PatcherWindow::*Handler)()> guint WatchDescriptor(int descriptor, PatcherWindow& window)
{
    // The handler is a template argument so that the lambda captures nothing and can serve as a
    // plain C callback; the window travels as the user data. The watch reports a state, not a
    // change: while the descriptor stays readable, the handler is called again on the next turn of
    // the loop.
    return g_unix_fd_add(
        descriptor, G_IO_IN,
        [](gint, GIOCondition, gpointer owner) -> gboolean
        {
            (static_cast<PatcherWindow*>(owner)->*Handler)();
            return G_SOURCE_CONTINUE;
        },
        &window);
}

} // namespace

bool OpenDisplay(int& argc, char**& argv)
{
    // GTK removes the options it recognises from the arguments, which is why both are taken by
    // reference. Without a display the error box stays unset, as it could not be opened.
    if (!gtk_init_check(&argc, &argv))
        return false;
    SetErrorBox(ShowErrorBox);
    return true;
}

// The widget pointers are borrowed: they belong to their containers and go when the window is
// destroyed. The four pixbufs are references held here, released by the destructor.
struct GtkPatcherView::Widgets
{
    GtkWidget* window;
    GtkWidget* fixed;
    GtkWidget* mainButton;
    GtkWidget* cancelButton;
    GtkWidget* launchBox;
    GtkWidget* logScroll;
    GtkWidget* log;
    GtkTextBuffer* buffer;
    GtkWidget* status;
    GtkWidget* bar;
    GtkWidget* logButton;
    GtkWidget* remaining;
    GtkWidget* speed;
    GtkWidget* fileLine;
    GtkWidget* lights[3];
    GdkPixbuf* lightOff;
    GdkPixbuf* lightOn;
    GdkPixbuf* showLog;
    GdkPixbuf* hideLog;
    PatcherWindow* owner = nullptr;
    // Ids of what attach adds to the main loop: two descriptors, the timer and three signals. Zero
    // means not added.
    guint sources[6] = {};
    // Id of the timer that moves the bar in marquee mode, zero while none runs.
    guint pulse = 0;
    // Starts true because the constructor shows the log with the other widgets; a first state with
    // the log hidden therefore counts as a change in render.
    bool logShown = true;
    bool closed = false;

    // Takes dialog units. The main button at 229, 7 with size 65 by 18 lands at pixel 344, 11 and
    // asks for 98 by 29.
    void place(GtkWidget* widget, double x, double y, double width, double height)
    {
        gtk_widget_set_size_request(widget, PixelsX(width), PixelsY(height));
        gtk_fixed_put(GTK_FIXED(fixed), widget, PixelsX(x), PixelsY(y));
    }
};

GtkPatcherView::GtkPatcherView() : widgets_(std::make_unique<Widgets>())
{
    g_resources_register(refitter_get_resource());
    Widgets& w = *widgets_;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w.window), "Updating Quorvane...");
    gtk_window_set_resizable(GTK_WINDOW(w.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER);
    GList* icons = nullptr;
    for (const char* name : {"icon-16.png", "icon-32.png", "icon-48.png"})
        icons = g_list_append(icons, Image(name));
    gtk_window_set_icon_list(GTK_WINDOW(w.window), icons);
    // The window keeps its own references to the icons, so the list and the references from Image
    // are released here.
    g_list_free_full(icons, g_object_unref);

    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kStyle, -1, nullptr);
    // The style applies to the whole screen, but its selectors match only the widget names set
    // below, so message boxes keep the user's theme.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);

    gtk_widget_set_name(w.window, "patcher");
    w.fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(w.window), w.fixed);

    w.mainButton = gtk_button_new_with_label("Begin Update");
    w.place(w.mainButton, 229, 7, 65, 18);
    w.cancelButton = gtk_button_new_with_label("Cancel");
    w.place(w.cancelButton, 229, 27, 65, 18);
    gtk_widget_set_can_default(w.mainButton, TRUE);
    gtk_window_set_default(GTK_WINDOW(w.window), w.mainButton);

    w.launchBox = gtk_check_button_new_with_label("Launch when complete");
    GtkLabel* launchLabel = GTK_LABEL(gtk_bin_get_child(GTK_BIN(w.launchBox)));
    // Wrapping with a limit of ten characters keeps the label's natural width small, so the text
    // can break over lines instead of widening the box.
    gtk_label_set_line_wrap(launchLabel, TRUE);
    gtk_label_set_max_width_chars(launchLabel, 10);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.launchBox), TRUE);
    w.place(w.launchBox, 230, 50, 64, 17);

    w.log = gtk_text_view_new();
    gtk_widget_set_name(w.log, "log");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(w.log), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(w.log), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(w.log), GTK_WRAP_WORD_CHAR);
    w.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.log));
    // Tag names count from 1 and the table from 0: entry 0 becomes "cf1", entry 4 "cf5". appendLog
    // finds the tags by these names.
    for (int i = 0; i < 5; ++i)
        gtk_text_buffer_create_tag(w.buffer, ("cf" + std::to_string(i + 1)).c_str(), "foreground",
                                   kLogColours[i], nullptr);
    w.logScroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w.logScroll), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w.logScroll), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(w.logScroll), w.log);
    w.place(w.logScroll, 7, kLogTopUnits, 288, 98);

    w.status = gtk_label_new("Initializing Patcher...");
    gtk_widget_set_name(w.status, "status");
    gtk_label_set_xalign(GTK_LABEL(w.status), 0);
    gtk_label_set_ellipsize(GTK_LABEL(w.status), PANGO_ELLIPSIZE_END);
    w.place(w.status, 67, 7, 155, 18);

    w.bar = gtk_progress_bar_new();
    w.place(w.bar, 67, 38, 151, 12);

    w.hideLog = Image("hide-log.png");
    w.showLog = Image("show-log.png");
    w.logButton = gtk_button_new_with_label("Show Log");
    // GTK's settings may leave out the image of a button that has a label; this shows it
    // regardless.
    gtk_button_set_always_show_image(GTK_BUTTON(w.logButton), TRUE);
    w.place(w.logButton, 67, 56, 53, 14);

    w.remaining = gtk_label_new("");
    gtk_label_set_justify(GTK_LABEL(w.remaining), GTK_JUSTIFY_CENTER);
    w.place(w.remaining, 123, 56, 48, 19);
    w.speed = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(w.speed), 1);
    w.place(w.speed, 172, 60, 44, 13);
    w.fileLine = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(w.fileLine), 0);
    gtk_label_set_ellipsize(GTK_LABEL(w.fileLine), PANGO_ELLIPSIZE_END);
    w.place(w.fileLine, 67, 24, 143, 8);

    GdkPixbuf* picture = Image("picture.png");
    GtkWidget* pictureImage = gtk_image_new_from_pixbuf(picture);
    g_object_unref(picture);
    w.place(pictureImage, 7, 7, 50, 48);
    w.lightOff = Image("light-off.png");
    w.lightOn = Image("light-on.png");
    // The lights stand 17 units apart and are 16 wide: their left edges at 7, 24 and 41 units
    // become pixels 11, 36 and 62.
    for (int i = 0; i < 3; ++i)
    {
        w.lights[i] = gtk_image_new_from_pixbuf(w.lightOff);
        w.place(w.lights[i], 7 + 17 * i, 56, 16, 16);
    }
    // Shows the contents but not the window itself, which stays hidden until attach.
    gtk_widget_show_all(w.fixed);
}

GtkPatcherView::~GtkPatcherView()
{
    Widgets& w = *widgets_;
    // The sources go first: their callbacks hold plain pointers to the PatcherWindow and the bar,
    // and must not run once either is gone.
    for (guint source : w.sources)
        if (source != 0)
            g_source_remove(source);
    if (w.pulse != 0)
        g_source_remove(w.pulse);
    gtk_widget_destroy(w.window);
    for (GdkPixbuf* image : {w.lightOff, w.lightOn, w.showLog, w.hideLog})
        g_object_unref(image);
}

void GtkPatcherView::render(const ViewState& state)
{
    Widgets& w = *widgets_;
    gtk_window_set_title(GTK_WINDOW(w.window), Utf8(state.title).c_str());
    SetLabel(w.status, state.status);
    SetButton(w.mainButton, state.mainButton);
    SetButton(w.cancelButton, state.cancelButton);
    // The whole text where the line is too short for it.
    if (SetLabel(w.fileLine, state.fileLine))
        gtk_widget_set_tooltip_text(w.fileLine,
                                    state.fileLine.empty() ? nullptr : Utf8(state.fileLine).c_str());
    gtk_widget_set_visible(w.fileLine, state.fileLineShown);

    // render may come many times during one marquee phase; the check on the id keeps a second
    // timer from being started.
    if (state.marquee && w.pulse == 0)
    {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(w.bar));
        w.pulse = g_timeout_add(
            100,
            [](gpointer bar) -> gboolean
            {
                gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
                return G_SOURCE_CONTINUE;
            },
            w.bar);
    }
    // The timer has to go as well as the fraction being set, since its next pulse would put the
    // bar back into moving mode.
    if (!state.marquee)
    {
        if (w.pulse != 0)
            g_source_remove(w.pulse);
        w.pulse = 0;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w.bar), double(state.bar) / kBarRange);
    }

    SetLabel(w.remaining, state.remaining);
    gtk_widget_set_visible(w.remaining, !state.remaining.empty());
    SetLabel(w.speed, state.speed);
    gtk_widget_set_visible(w.speed, !state.speed.empty());
    for (int i = 0; i < 3; ++i)
        gtk_image_set_from_pixbuf(GTK_IMAGE(w.lights[i]), state.lights[size_t(i)] ? w.lightOn : w.lightOff);

    // The layout is touched only when the log is shown or hidden. With the log the content is 452
    // by 299 pixels; without it the height is 128 - 4 = 124.
    if (state.logShown != w.logShown)
    {
        w.logShown = state.logShown;
        gtk_button_set_label(GTK_BUTTON(w.logButton), state.logButton.c_str());
        gtk_button_set_image(GTK_BUTTON(w.logButton),
                             gtk_image_new_from_pixbuf(state.logShown ? w.hideLog : w.showLog));
        // Without the log the window ends 4 pixels above it.
        gtk_widget_set_visible(w.logScroll, state.logShown);
        gtk_widget_set_size_request(w.fixed, PixelsX(kWidthUnits),
                                    state.logShown ? PixelsY(kHeightUnits) : PixelsY(kLogTopUnits) - 4);
        // GTK raises this size to the smallest one that fits the content, so the window shrinks
        // when the log goes.
        gtk_window_resize(GTK_WINDOW(w.window), 1, 1);
    }
}

void GtkPatcherView::appendLog(const std::vector<std::string>& lines)
{
    Widgets& w = *widgets_;
    GtkTextIter end;
    for (const std::string& line : lines)
    {
        // An empty line adds nothing, not even a line break.
        if (line.empty())
            continue;
        for (const ColourRun& run : ColourRuns(line))
        {
            const std::string text = Utf8(run.text);
            // Changing the buffer invalidates iterators, so the end is fetched anew before each
            // insertion. The run's colour has to be 1 to 5, the tags that exist.
            gtk_text_buffer_get_end_iter(w.buffer, &end);
            gtk_text_buffer_insert_with_tags_by_name(w.buffer, &end, text.c_str(), int(text.size()),
                                                     ("cf" + std::to_string(run.colour)).c_str(), nullptr);
        }
        gtk_text_buffer_get_end_iter(w.buffer, &end);
        gtk_text_buffer_insert(w.buffer, &end, "\n", 1);
    }
    // Trimmed once after all lines are in, counting characters and not bytes, line breaks
    // included. With 16777220 characters the excess is 4 and the first four go, even if that cuts
    // a line in two.
    const int excess = gtk_text_buffer_get_char_count(w.buffer) - kLogLimit;
    if (excess > 0)
    {
        GtkTextIter start, cut;
        gtk_text_buffer_get_start_iter(w.buffer, &start);
        gtk_text_buffer_get_iter_at_offset(w.buffer, &cut, excess);
        gtk_text_buffer_delete(w.buffer, &start, &cut);
    }
    gtk_text_buffer_get_end_iter(w.buffer, &end);
    // Scrolling to a mark, unlike scrolling to an iterator, waits until the heights of the new
    // lines are known, so the view really reaches the end. The mark is unnamed and removed again,
    // so none pile up.
    GtkTextMark* mark = gtk_text_buffer_create_mark(w.buffer, nullptr, &end, FALSE);
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(w.log), mark);
    gtk_text_buffer_delete_mark(w.buffer, mark);
}

bool GtkPatcherView::launchWhenComplete() const
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgets_->launchBox));
}

void GtkPatcherView::close()
{
    // The flag covers a close before run: there is no loop to quit yet, and run then returns at
    // once instead of waiting in a loop nobody ends.
    widgets_->closed = true;
    gtk_widget_hide(widgets_->window);
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

void GtkPatcherView::attach(PatcherWindow& window)
{
    Widgets& w = *widgets_;
    w.owner = &window;
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs for its
    // cast.
    g_signal_connect(w.mainButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer o) {
                         static_cast<PatcherWindow*>(o)->onButton(WindowButton::Main);
                     }),
                     &window);
    g_signal_connect(w.cancelButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer o) {
                         static_cast<PatcherWindow*>(o)->onButton(WindowButton::Cancel);
                     }),
                     &window);
    g_signal_connect(w.logButton, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer o) { static_cast<PatcherWindow*>(o)->toggleLog(); }),
                     &window);
    // Closing the window by any means ends the program, without an exit action.
    g_signal_connect(w.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer o) -> gboolean {
                         static_cast<PatcherWindow*>(o)->onClose();
                         // TRUE stops GTK's default of destroying the window, so the widgets stay
                         // valid for later calls and for the destructor.
                         return TRUE;
                     }),
                     &window);
    w.sources[0] = WatchDescriptor<&PatcherWindow::onSinkEvent>(window.sinkDescriptor(), window);
    w.sources[1] = WatchDescriptor<&PatcherWindow::onThreadFinished>(window.threadDescriptor(), window);
    w.sources[2] = g_timeout_add(
        200,
        [](gpointer o) -> gboolean
        {
            static_cast<PatcherWindow*>(o)->onTick();
            return G_SOURCE_CONTINUE;
        },
        &window);
    // A termination request (a logout, kill, or Ctrl-C in the terminal that started it) ends the program
    // once the run has stopped.
    const int stops[] = {SIGTERM, SIGHUP, SIGINT};
    // GLib calls these from the main loop and not inside the signal handler, so onTerminate may
    // run ordinary code. They fill entries 3 to 5 of the sources.
    for (int i = 0; i < 3; ++i)
        w.sources[3 + i] = g_unix_signal_add(
            stops[i],
            [](gpointer o) -> gboolean
            {
                static_cast<PatcherWindow*>(o)->onTerminate();
                return G_SOURCE_CONTINUE;
            },
            &window);
    gtk_widget_show(w.window);
    gtk_window_present(GTK_WINDOW(w.window));
}

void GtkPatcherView::run()
{
    if (!widgets_->closed)
        gtk_main();
}

bool GtkPatcherView::writePicture(const std::string& path)
{
    Widgets& w = *widgets_;
    GdkWindow* surface = gtk_widget_get_window(w.window);
    // There is no surface until the window is realized, which attach brings about by showing it.
    if (surface == nullptr)
        return false;
    // The X server may still be applying the size GTK chose for the window: wait, at most two seconds,
    // until the window has its allocated size, so that the picture holds all of it.
    const gint64 until = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    for (;;)
    {
        // Handles waiting events without entering gtk_main, so the connected handlers can run here
        // too.
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        // Waits until the X server has dealt with the requests sent so far, so that the sizes
        // compared next can catch up.
        gdk_display_sync(gdk_window_get_display(surface));
        const bool sized = gdk_window_get_width(surface) == gtk_widget_get_allocated_width(w.window) &&
                           gdk_window_get_height(surface) == gtk_widget_get_allocated_height(w.window);
        // When the time runs out the picture is still taken, at the size the surface has by then.
        if (sized || g_get_monotonic_time() >= until)
            break;
        g_usleep(1000);
    }
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                    gdk_window_get_height(surface));
    if (picture == nullptr)
        return false;
    const bool written = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    return written;
}

void RunGtkWindow(PatcherWindow& window, bool autostart)
{
    // The view lives only for this call, so its sources are removed while the caller's window
    // still exists.
    GtkPatcherView view;
    window.create(view, autostart, false);
    view.attach(window);
    view.run();
}

} // namespace refitter

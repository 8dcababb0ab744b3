// The patcher window in GTK 3: a fixed, centred window laid out from the dialog's table (1.5 pixels per
// horizontal and 1.625 per vertical dialog unit), our own images compiled in, the coloured log in a
// read-only text view. The program's display and its error box live here too.
#pragma once

#include "patcher_window.h"

#include <memory>
#include <string>

namespace refitter
{

// gtk_init_check; when a display is up, internalErrorBox shows its text in a GTK box as well.
bool OpenDisplay(int& argc, char**& argv);

class GtkPatcherView final : public PatcherView
{
public:
    GtkPatcherView();
    ~GtkPatcherView() override;

    void render(const ViewState& state) override;
    void appendLog(const std::vector<std::string>& lines) override;
    bool launchWhenComplete() const override;
    void close() override;

    // Connects the buttons, the close box and the window's event sources, and shows the window.
    void attach(PatcherWindow& window);
    // Runs the main loop until the window closes.
    void run();
    // Draws the window now and writes its picture (PNG); false when it could not.
    bool writePicture(const std::string& path);

private:
    struct Widgets;
    std::unique_ptr<Widgets> widgets_;
};

// The window of the program: created, its run started at once with autostart, run until it closes.
void RunGtkWindow(PatcherWindow& window, bool autostart);

} // namespace refitter

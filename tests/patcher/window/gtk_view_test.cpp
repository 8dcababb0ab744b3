// The updater's GTK window under Xvfb, fed by a scripted log sink, against stored pictures (Adwaita,
// DejaVu, scale 1) within a tolerance. QV_UPDATE_REFERENCES=1 rewrites the references.
#include "gtk/gtk_view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

using namespace refitter;

namespace
{

struct Picture
{
    GdkPixbuf* pixbuf = nullptr;
    ~Picture()
    {
        if (pixbuf != nullptr)
            g_object_unref(pixbuf);
    }
};

// Pixels whose channels differ by more than 40 may make up 1 % of the picture (text antialiasing).
void ExpectLikeReference(const std::string& written, const std::string& name)
{
    const std::string reference = std::string(QV_PATCHER_REFERENCE_DIR) + "/" + name;
    const char* update = std::getenv("QV_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1")
    {
        GFile* from = g_file_new_for_path(written.c_str());
        GFile* to = g_file_new_for_path(reference.c_str());
        EXPECT_TRUE(g_file_copy(from, to, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr));
        g_object_unref(from);
        g_object_unref(to);
        return;
    }
    Picture actual{gdk_pixbuf_new_from_file(written.c_str(), nullptr)};
    Picture expected{gdk_pixbuf_new_from_file(reference.c_str(), nullptr)};
    ASSERT_NE(actual.pixbuf, nullptr);
    ASSERT_NE(expected.pixbuf, nullptr) << reference;
    const int width = gdk_pixbuf_get_width(actual.pixbuf), height = gdk_pixbuf_get_height(actual.pixbuf);
    ASSERT_EQ(width, gdk_pixbuf_get_width(expected.pixbuf));
    ASSERT_EQ(height, gdk_pixbuf_get_height(expected.pixbuf));
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto at = [&](GdkPixbuf* p, int channel)
            {
                return int(gdk_pixbuf_get_pixels(p)[y * gdk_pixbuf_get_rowstride(p) +
                                                    x * gdk_pixbuf_get_n_channels(p) + channel]);
            };
            for (int c = 0; c < 3; ++c)
                if (std::abs(at(actual.pixbuf, c) - at(expected.pixbuf, c)) > 40)
                {
                    ++differing;
                    break;
                }
        }
    EXPECT_LE(differing, width * height / 100) << written << " against " << reference;
}

struct GtkViewFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
        setenv("GTK_THEME", "Adwaita", 1);
        setenv("GDK_SCALE", "1", 1);
        setenv("GDK_DPI_SCALE", "1", 1);
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display; run under Xvfb";
    }

    double now = 0;
    PatcherOutput output;
    PatcherPresenter presenter{false, [this] { return now; }};
    PatcherWindow window{output, presenter, [] {}};
    GtkPatcherView view;

    std::string Written(const std::string& name)
    {
        const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/" + name;
        EXPECT_TRUE(view.writePicture(path));
        return path;
    }
};

using RefitterGtkView = GtkViewFixture;

} // namespace

TEST_F(RefitterGtkView, IdleWindow)
{
    window.create(view, false, false);
    view.attach(window);
    const std::string written = Written("refitter_idle.png");
    Picture picture{gdk_pixbuf_new_from_file(written.c_str(), nullptr)};
    ASSERT_NE(picture.pixbuf, nullptr);
    // Without the log the window ends 4 pixels above it.
    EXPECT_EQ(gdk_pixbuf_get_width(picture.pixbuf), 452);
    EXPECT_EQ(gdk_pixbuf_get_height(picture.pixbuf), 124);
    ExpectLikeReference(written, "refitter_idle.png");
}

TEST_F(RefitterGtkView, DownloadWithTheLogInAllColours)
{
    window.create(view, false, false);
    view.attach(window);
    window.toggleLog();
    DownloadQueueSet queue;
    for (int i = 0; i < 10; ++i)
        queue.insert("http://patch/file" + std::to_string(i));
    output.onHashing("./data/ships.xml", 4, 9);
    output.onScriptQueued("actions/setup.bat", {{"actions/setup.bat", "d"}});
    output.onError("Server said no");
    output.onDownloadQueued("http://patch/file9", queue);
    for (const char* name : {"a.gz", "b.gz", "ships.tar.gz"})
        output.onDownloadStarting("http://patch/x", name);
    // A quarter after 10 s: 30 s left at 10 KB/s.
    output.onDownloadProgress("ships.tar.gz", 102400, 409600, 10000, -1);
    now = 1;
    window.onSinkEvent();
    const ViewState& state = presenter.view();
    EXPECT_EQ(state.fileLine, "ships.tar.gz 3/10");
    EXPECT_EQ(state.remaining, "Remaining:\n00:00:30");
    EXPECT_EQ(state.speed, "10.0KB/s");
    EXPECT_EQ(state.bar, 256);
    const std::string written = Written("refitter_download.png");
    Picture picture{gdk_pixbuf_new_from_file(written.c_str(), nullptr)};
    ASSERT_NE(picture.pixbuf, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_height(picture.pixbuf), 299);
    ExpectLikeReference(written, "refitter_download.png");
}

TEST_F(RefitterGtkView, AFailedRunNamesItsReasonUnderTheStatus)
{
    window.create(view, false, false);
    view.attach(window);
    output.onConnecting("patch.quorvane.example:30030");
    output.onError("Connection refused (patch.quorvane.example:30030)");
    output.reportResult(Failed, "Connection Failure");
    window.onSinkEvent();
    const ViewState& state = presenter.view();
    EXPECT_EQ(state.status, "Connection Failure");
    EXPECT_TRUE(state.fileLineShown);
    EXPECT_EQ(state.fileLine, "Connection refused (patch.quorvane.example:30030)");
    ExpectLikeReference(Written("refitter_failed.png"), "refitter_failed.png");
}

// The store's windows as the client builds them from the dialog list, with the store manager on a fixed
// clock (both sales running): the home page, an item list, the purchase panel under its confirmation, the
// processing box of a Space Point purchase and the offer window, each against its stored picture.
#include "app/modal_boxes.h"
#include "core/process_values.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_message_box.h"
#include "logic/store/store_manager.h"
#include "net/server_globals.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/message_box.h"

#include "support/packet_capture.h"
#include "support/steam_double.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace
{

// The smallest window the start-up options offer: the store fits it.
constexpr irr::u32 kWidth = 800;
constexpr irr::u32 kHeight = 600;

// A plain function rather than a capturing lambda, so its address can be installed as the calendar
// clock. It returns the same second on each call, which keeps the sales and their remaining time
// identical in every run.
int64_t FixedNow()
{
    // 2024-05-01 00:00 UTC.
    return 1714521600;
}

// The store manager and the dialog list over a picture window; `show` puts the windows of one picture up.
void DrawStorePicture(const std::string& reference,
                      const std::function<void(gamestore::StoreManager&, qvgui::QVGUIFactory&, PictureGui&,
                                               irr::IrrlichtDevice*)>& show)
{
    // The clock, the account and the server features are globals, so they are kept here and put
    // back after the window has closed.
    const CalendarClock previousClock = SetCalendarClock(&FixedNow);
    const AccountInformation savedAccount = Account;
    const uint32_t savedFeatures = ServerFeaturesHigh.load();
    // The account and the feature bit are set before the store manager is built, so it never sees
    // other values.
    Account.spacePoints = 250;
    Account.subscriptionDaysLeft = 30;
    ServerFeaturesHigh = 1u << 29;
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        UseClientSkin(gui, device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        // The lambda holds a plain pointer, so the table must keep its reference until the last
        // picture has been drawn; the drop comes after that.
        dialogs.setStringTableSource([strings] { return strings; });
        // Built before loadRoot, so that its bindings are in the registry when the dialogs are
        // loaded.
        gamestore::StoreManager store(gui.environment->getBindingRegistry());
        ASSERT_TRUE(dialogs.loadRoot());
        // Hidden so that the connection dialog doesn't appear in the store's pictures.
        dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
        show(store, dialogs, gui, device);
        // Drawn after show has returned, so the picture holds what is left on screen by then, not
        // what was there for a moment.
        ExpectMatchesReference(device->getVideoDriver(), gui.draw(device->getVideoDriver(), kWidth, kHeight),
                               reference);
        strings->drop();
    }
    ClosePictureWindow(device);
    SetCalendarClock(previousClock);
    Account = savedAccount;
    ServerFeaturesHigh = savedFeatures;
}

// Searches depth first: the element itself, then each child's whole subtree in order. The first
// match wins, and null means there was none. The starting element must not be null.
template <typename T> T* FindElement(irr::gui::IGUIElement* element)
{
    if (auto* found = dynamic_cast<T*>(element))
        return found;
    for (irr::u32 i = 0; i < element->getChildren().size(); ++i)
        if (T* found = FindElement<T>(element->getChildren()[i]))
            return found;
    return nullptr;
}

// Opens the dialog where its layout places it.
irr::gui::IGUIElement* Open(qvgui::QVGUIFactory& dialogs, const char* name)
{
    dialogs.CreateGuiDialog(irr::core::stringw(name));
    irr::gui::IGUIElement* window = dialogs.GetTopLevelElementForGuiDialog(name);
    EXPECT_NE(window, nullptr) << name;
    EXPECT_TRUE(window != nullptr && window->isVisible()) << name;
    return window;
}

} // namespace

TEST(StorePicture, TheHomePageShowsTheBannerThePopularRowAndTheAccount)
{
    DrawStorePicture("store_home",
                     [](gamestore::StoreManager& store, qvgui::QVGUIFactory& dialogs, PictureGui&, irr::IrrlichtDevice*)
                     {
                         Open(dialogs, "storeDialog");
                         store.Update();
                     });
}

TEST(StorePicture, TheLoyaltyPageListsNineItemsWithTheirSales)
{
    DrawStorePicture("store_item_list",
                     [](gamestore::StoreManager& store, qvgui::QVGUIFactory& dialogs, PictureGui&, irr::IrrlichtDevice*)
                     {
                         Open(dialogs, "storeDialog");
                         store.ShowLoyalty();
                         // Moves on from the first page of the loyalty list, so the picture shows
                         // the second.
                         store.ListItemsNextPage();
                         store.Update();
                     });
}

TEST(StorePicture, ThePurchasePanelAsksBeforeItBuys)
{
    DrawStorePicture(
        "store_purchase",
        [](gamestore::StoreManager& store, qvgui::QVGUIFactory& dialogs, PictureGui& gui, irr::IrrlichtDevice* device)
        {
            // The store window is opened and then hidden, so that the purchase panel is drawn
            // without it behind.
            Open(dialogs, "storeDialog")->setVisible(false);
            // Chooses the item before the panel opens, so the panel has something to show.
            store.BuyButtonClicked(L"popi2");
            Open(dialogs, "storePurchaseDialog");
            store.Update();
            ModalBoxes boxes;
            boxes.Install(*gui.environment);
            std::optional<Frame> picture;
            // The confirmation runs its own modal loop inside BuyConfirmButtonClicked, so the box
            // can be drawn and answered only from this hook. Pressing No ends the loop and lets
            // the call return.
            SetModalFrameHook(
                [&]
                {
                    auto* box = FindElement<qvgui::QVGUIMessageBox>(gui.environment->getRootGUIElement());
                    EXPECT_NE(box, nullptr);
                    if (box == nullptr)
                        return false;
                    // Taken before No is pressed, while the box is still up; the comparison waits
                    // until the loop has ended.
                    picture = gui.draw(device->getVideoDriver(), kWidth, kHeight);
                    box->getNoButton()->button_clicked.emit();
                    return true;
                });
            // Created just before the confirmation, so an empty capture shows that the No answer
            // sent nothing.
            PacketCapture packets;
            GameClock = 0;
            // Answered No: nothing is bought.
            store.BuyConfirmButtonClicked();
            // The hook refers to locals of this lambda, so it has to be removed before they go out
            // of scope.
            SetModalFrameHook(nullptr);
            EXPECT_TRUE(packets.Packets().empty());
            // Stays empty if the hook never found a box, and then there is no picture to compare.
            ASSERT_TRUE(picture.has_value());
            ExpectMatchesReference(device->getVideoDriver(), *picture, "store_purchase_confirmation");
        });
}

TEST(StorePicture, ASpacePointPurchaseShowsItsProcessingBoxAndTheOffersTheirWindow)
{
    DrawStorePicture("store_processing_and_offer",
                     [](gamestore::StoreManager& store, qvgui::QVGUIFactory&, PictureGui&, irr::IrrlichtDevice*)
                     {
                         // The fake must outlive the scope that makes it active, so it is declared
                         // first. Both end with this lambda, before the picture is drawn.
                         FakeSteam steam;
                         ScopedActiveSteam activeSteam{steam};
                         ASSERT_TRUE(steam.Init());
                         PacketCapture packets;
                         store.BuySPButtonClicked(L"60");
                         // One purchase request must go out, in contrast to the declined purchase
                         // above, which sends none.
                         EXPECT_EQ(packets.Packets().size(), 1u);
                         store.AddOffer(1);
                         // Marks the added offer as a change, so that the Update after it brings
                         // up the offer window.
                         store.MarkOffersChanged();
                         store.Update();
                     });
}

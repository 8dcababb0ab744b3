// The login screen's dialogs as the client builds them from the dialog list, driven by the login manager:
// each against its stored picture. The login dialog and the character selection fit the smallest window the
// start-up options offer (800 x 600) and stay centred in a window of any size.
#include "core/process_values.h"
#include "gui/text/string_table.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_button.h"
#include "logic/login/connect_manager.h"
#include "logic/login/connect_manager_rules.h"
#include "logic/login/server_status.h"
#include "net/server_globals.h"
#include "services/account_information.h"

#include "support/fake_login_host.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include "widget_picture.h"

#include <IReadFile.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace
{

// The smallest window the start-up options offer.
constexpr irr::u32 kSmallestWidth = 800;
constexpr irr::u32 kSmallestHeight = 600;

irr::gui::IGUIElement* FindNamed(irr::gui::IGUIElement* element, const char* name)
{
    if (auto* toolkit = qvgui::asToolkitElement(element); toolkit && toolkit->getIdName() == name)
        return element;
    const auto& children = element->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (irr::gui::IGUIElement* found = FindNamed(children[i], name))
            return found;
    return nullptr;
}

// A window of the given size with the client's dialogs built from the dialog list and the login manager on
// a fake host whose texts come from the shipped string table; the login dialog is up.
class LoginScreen
{
public:
    // The server status is asked of webHost (where nothing listens unless a test gives one).
    LoginScreen(irr::u32 width, irr::u32 height, const std::string& webHost = "127.0.0.1:1")
        : width_(width), height_(height)
    {
        host.webHost = webHost;
        setenv("TZ", "UTC", 1);
        tzset();
        device_ = OpenPictureWindow(width, height);
        if (device_ == nullptr)
            return;
        gui_.emplace(device_);
        strings_ = LoadDataStringTable(device_);
        dialogs_.emplace(*gui_->environment, "UI/XML/root.xml");
        dialogs_->setStringTableSource([this] { return strings_; });
        host.strings = [this](const char* id)
        {
            const irr::core::stringw text = dialogs_->GetString(id);
            return std::wstring(text.c_str(), text.size());
        };
        host.wallClock = 12 * 3600 + 34 * 60 + 56;
        GameClock = 1000;
        manager_.emplace(gui_->environment->getBindingRegistry(), host);
        host.guiRoot = gui_->environment->getRootGUIElement();
        loaded_ = dialogs_->loadRoot();
    }
    ~LoginScreen()
    {
        if (device_ == nullptr)
            return;
        manager_.reset();
        dialogs_.reset();
        if (strings_ != nullptr)
            strings_->drop();
        gui_.reset();
        ClosePictureWindow(device_);
        GameClock = 0;
    }
    LoginScreen(const LoginScreen&) = delete;
    LoginScreen& operator=(const LoginScreen&) = delete;

    bool Ready() const { return device_ != nullptr && strings_ != nullptr && loaded_; }
    ConnectManager& Manager() { return *manager_; }
    qvgui::QVGUIFactory& Dialogs() { return *dialogs_; }
    irr::gui::IGUIElement* Dialog(const char* name) { return dialogs_->GetTopLevelElementForGuiDialog(name); }
    irr::gui::IGUIElement* Element(const char* name)
    {
        return FindNamed(gui_->environment->getRootGUIElement(), name);
    }
    irr::gui::IGUIElement* Root() { return gui_->environment->getRootGUIElement(); }
    // Types the text into the edit box as the player would, so that its change reaches the manager.
    void Type(const char* editBox, const wchar_t* text)
    {
        qvgui::QVGUIElement* edit = qvgui::asToolkitElement(Element(editBox));
        ASSERT_NE(edit, nullptr) << editBox;
        edit->setText(text);
        edit->value_changed.emit(edit->getText());
    }
    // Runs the manager's frame update, 250 ms of game clock a step, until the element's text is not empty
    // (the server status comes from a worker).
    bool StepUntilFilled(const char* name)
    {
        irr::gui::IGUIElement* element = Element(name);
        return element != nullptr && WaitUntil(
                                         [&]
                                         {
                                             GameClock += 250;
                                             manager_->AttemptReconnection();
                                             return element->getText()[0] != 0;
                                         },
                                         std::chrono::seconds(10), std::chrono::milliseconds(10));
    }
    void ExpectPicture(const char* reference)
    {
        ExpectMatchesReference(device_->getVideoDriver(),
                               gui_->draw(device_->getVideoDriver(), width_, height_), reference);
    }

    FakeLoginHost host;

private:
    irr::u32 width_;
    irr::u32 height_;
    irr::IrrlichtDevice* device_ = nullptr;
    std::optional<PictureGui> gui_;
    qvgui::StringTable* strings_ = nullptr;
    std::optional<qvgui::QVGUIFactory> dialogs_;
    std::optional<ConnectManager> manager_;
    bool loaded_ = false;
};

// The server's characters are accepted for the length of a test.
struct CharactersAccepted
{
    CharactersAccepted() { ServerFeaturesLow = login_detail::kLiveServerAcceptsClientBit; }
    ~CharactersAccepted() { ServerFeaturesLow = saved; }
    const uint32_t saved = ServerFeaturesLow.load();
};

void ExpectInside(irr::gui::IGUIElement* dialog, const irr::core::recti& screen, const char* name)
{
    ASSERT_NE(dialog, nullptr) << name;
    const irr::core::recti placed = dialog->getAbsolutePosition();
    EXPECT_TRUE(placed.UpperLeftCorner.X >= screen.UpperLeftCorner.X &&
                placed.UpperLeftCorner.Y >= screen.UpperLeftCorner.Y &&
                placed.LowerRightCorner.X <= screen.LowerRightCorner.X &&
                placed.LowerRightCorner.Y <= screen.LowerRightCorner.Y)
        << name << " does not fit " << screen.getWidth() << " x " << screen.getHeight();
}

} // namespace

// The login dialog filled from the default settings, with one log line, the news the server sent and the
// status of a server that is down, whose three lines take the long status field: against its picture, in
// the smallest window.
TEST(LoginDialogPicture, TheDialogWithStatusAndNewsMatchesTheReference)
{
    constexpr int64_t kNow = 12 * 3600 + 34 * 60 + 56;
    const std::string document =
        R"({"server_status": {"live": {"address": "localhost:3030", "up": false, "last_status_update": )" +
        std::to_string(kNow - 130) +
        R"(}, "test": {"address": "localhost:3031", "up": true, "start_time_interval_string": "3 days"}}})";
    LoopbackHttpServer web({{kServerStatusPath, CannedResponse::Page(document)}});
    LoginScreen screen(kSmallestWidth, kSmallestHeight, web.Host());
    ASSERT_TRUE(screen.Ready());
    ConnectManager& manager = screen.Manager();
    irr::gui::IGUIElement* dialog = screen.Dialog("connectionDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(screen.Dialog("characterSelectDialog")->isVisible());
    EXPECT_FALSE(screen.Dialog("newAccountDialog")->isVisible());
    manager.LoginChanged(L"pilot");
    manager.EmitText("edit_login_text", L"pilot");
    manager.LogError(L"Welcome.\r\n");
    manager.SetNewsText({"Patch 1.2 is live", "Double credits weekend"},
                        {"Ships dock faster and the galaxy map opens at once.", "From Friday to Sunday."});

    // The default server is down: its three lines take the long status field.
    ASSERT_TRUE(screen.StepUntilFilled("static_server_status_text_long"));
    EXPECT_NE(screen.Element("news_text")->getText()[0], 0) << "the frame update shows the news";
    EXPECT_FALSE(screen.Element("static_server_status_text")->isVisible());
    EXPECT_TRUE(screen.Element("static_server_status_text_long")->isVisible());
    screen.ExpectPicture("login_dialog");

    // Another port: that server is up, and its short text takes the short field in the same place.
    screen.Type("edit_port", L"3031");
    screen.Element("static_server_status_text")->setText(L"");
    ASSERT_TRUE(screen.StepUntilFilled("static_server_status_text"));
    EXPECT_TRUE(screen.Element("static_server_status_text")->isVisible());
    EXPECT_FALSE(screen.Element("static_server_status_text_long")->isVisible());

    // The login screen's dialogs fit the window and stay centred in a window of any size.
    for (const irr::core::recti& window :
         {irr::core::recti(0, 0, kSmallestWidth, kSmallestHeight), irr::core::recti(0, 0, 1600, 1000),
          irr::core::recti(0, 0, 1024, 768)})
    {
        screen.Root()->setRelativePosition(window);
        for (const char* name : {"connectionDialog", "characterSelectDialog", "newAccountDialog"})
        {
            const irr::core::recti placed = screen.Dialog(name)->getAbsolutePosition();
            EXPECT_NEAR(placed.getCenter().X, window.getCenter().X, 1) << name << " " << window.getWidth();
            EXPECT_NEAR(placed.getCenter().Y, window.getCenter().Y, 1) << name << " " << window.getWidth();
            ExpectInside(screen.Dialog(name), window, name);
        }
    }
}

// The character selection in the smallest window with five characters of five lines each (name,
// description, second line, level and credits): every line shows inside its button, beside the empty frame
// of the ship's preview, against the stored picture. The previews' container is where the manager looks.
TEST(LoginDialogPicture, TheCharacterButtonsShowEveryLineOfTheirCharacters)
{
    CharactersAccepted accepted;
    LoginScreen screen(kSmallestWidth, kSmallestHeight);
    ASSERT_TRUE(screen.Ready());
    ConnectManager& manager = screen.Manager();
    screen.Dialog("connectionDialog")->setVisible(false);
    irr::gui::IGUIElement* dialog = screen.Dialog("characterSelectDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->getElementFromId(ConnectManager::kCharacterSelectElementId, true), nullptr);
    manager.SetCharacterSlotLimit(8);
    manager.OpenCharacterList();
    manager.AddCharacter(1, L"Ace Runner", 1234, 1500000, L"Cadet", L"Docked at Halden", -1, nullptr);
    manager.AddCharacter(2, L"Bo Vance", 87, 2500, L"Trader", L"In flight", -1, nullptr);
    manager.AddCharacter(3, L"Cyra Moll", 5, 120, L"Volcom", L"Docked at Ferrow", -1, nullptr);
    manager.AddCharacter(4, L"Dax Holt", 40, 98000, L"Cadet", L"In flight", -1, nullptr);
    manager.AddCharacter(5, L"Eli Strand", 12, 7000000000LL, L"Volcom", L"Docked at Tessa Deep", -1, nullptr);
    manager.AddCharacter(6, L"Fen Wyatt", 3, 10, L"Cadet", L"In flight", -1, nullptr);
    dialog->setVisible(true);
    const AccountInformation account = Account;
    Account.lastLogin = 1700000000;
    Account.subscriptionDaysLeft = 12;
    Account.spacePoints = 40;
    manager.SetLastLoginText();
    Account = account;
    screen.ExpectPicture("character_select");
    ExpectInside(dialog, irr::core::recti(0, 0, kSmallestWidth, kSmallestHeight), "characterSelectDialog");
    for (const char* name : {"button_character1", "button_character2", "button_character3",
                             "button_character4", "button_character5"})
    {
        auto* button = dynamic_cast<qvgui::QVGUIButton*>(screen.Element(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        const irr::core::dimension2du text = button->getActiveFont()->getDimension(button->getText());
        EXPECT_LE(static_cast<irr::s32>(text.Height), button->getAbsolutePosition().getHeight()) << name;
        EXPECT_LE(static_cast<irr::s32>(text.Width), button->getAbsolutePosition().getWidth()) << name;
    }
    EXPECT_TRUE(screen.Element("button_offsetinc")->isVisible());
}

// The new-account form as the server's referral answer opens it, the passwords typed alike (green lamp)
// and the e-mail's repetition mistyped (red lamp): against its picture.
TEST(LoginDialogPicture, TheNewAccountFormColoursItsRepetitions)
{
    LoginScreen screen(400, 300);
    ASSERT_TRUE(screen.Ready());
    ConnectManager& manager = screen.Manager();
    screen.Dialog("connectionDialog")->setVisible(false);
    manager.ShowSteamId("None");
    irr::gui::IGUIElement* form = screen.Dialog("newAccountDialog");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(screen.Element("static_steam_linked")->isVisible());
    screen.Type("edit_nlogin", L"nova");
    screen.Type("edit_npassword", L"secret1");
    screen.Type("edit_npassword_verify", L"secret1");
    screen.Type("edit_nemail", L"nova@example.test");
    screen.Type("edit_nemail_verify", L"nova@example.tset");
    EXPECT_EQ(manager.NewAccountLogin(), L"nova");
    EXPECT_TRUE(manager.passwordsMatch);
    EXPECT_FALSE(manager.emailsMatch);
    screen.ExpectPicture("new_account");
    manager.CancelCreateAccount();
    EXPECT_FALSE(form->isVisible());
}

// The faction dialog as the character selection's button opens it, then the Volcom ship dialog that its
// Volcom button opens in its place: against their pictures.
TEST(LoginDialogPicture, TheFactionDialogLeadsToItsShipDialog)
{
    CharactersAccepted accepted;
    LoginScreen screen(400, 240);
    ASSERT_TRUE(screen.Ready());
    ConnectManager& manager = screen.Manager();
    screen.Dialog("connectionDialog")->setVisible(false);
    manager.OpenCharacterList();
    screen.Dialog("characterSelectDialog")->setVisible(false);
    screen.Dialogs().CreateGuiDialog(L"factionSelectDialog");
    ASSERT_NE(screen.Dialog("factionSelectDialog"), nullptr);
    screen.ExpectPicture("faction_select");

    auto* volcom = dynamic_cast<qvgui::QVGUIButton*>(screen.Element("button_faction_volcom"));
    ASSERT_NE(volcom, nullptr);
    volcom->button_clicked.emit();
    EXPECT_FALSE(screen.Dialog("factionSelectDialog")->isVisible());
    ASSERT_NE(screen.Dialog("shipSelectVolcomDialog"), nullptr);
    EXPECT_TRUE(screen.Dialog("shipSelectVolcomDialog")->isVisible());
    screen.ExpectPicture("ship_select_volcom");
}

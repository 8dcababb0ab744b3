/*
 * Shows server notifications in a fixed set of grid cells and opens a message box for one of them.
 * OnLogicEvent must first find the dialogs' elements once the GUI is created; until then the held
 * references are empty and the other methods do nothing or drop what they are given.
 * AddNotification fills a cell, ShowMessageBox records the cell's id in selectedCell_, and the
 * per-frame slot uses that id to refresh the remaining time. HideNotification uses the same id to
 * free the cell and close the box.
 */
#include "logic/character/notifications_manager.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/pictures/qvgui_notification.h"
#include "gui/widgets/qvgui_static_text.h"
#include "logic/character/character_host.h"

#include <glog/logging.h>

namespace
{

#define NOTIFICATIONS_MANAGER_SLOTS(SLOT)                                                                    \
    SLOT(HideNotification, &NotificationsManager::HideNotification)                                        \
    SLOT(HideMessageBox, &NotificationsManager::HideMessageBox)                                            \
    SLOT(ShowMessageBox, &NotificationsManager::ShowMessageBox)                                            \
    SLOT(NotificationsManagerNewFrame, &NotificationsManager::NotificationsManagerNewFrame)
QVGUI_SLOT_TABLE(kNotificationsSlots, NOTIFICATIONS_MANAGER_SLOTS)

// The cells carry their own state, so the manager emits no values (nothing would emit the grid's
// two-argument values either).
constexpr qvgui::WindowDeclaration kNotificationsWindow{NotificationsManager::kName, kNotificationsSlots, {}};

// The skin font of the box's title and remaining-time lines.
constexpr irr::s32 kBoxFont = 9;

// Cell() indexes its array unchecked, so an id that comes from outside, or the initial -1, has to
// pass this test first. Ids 0 to 5 pass.
bool ValidCell(int32_t id)
{
    return id >= 0 && id < NotificationsManager::kCells;
}

} // namespace

const qvgui::WindowDeclaration& NotificationsManager::Window()
{
    return kNotificationsWindow;
}

NotificationsManager::NotificationsManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kNotificationsWindow, this)
{
    // Ties the game manager's frame signal to the count-down slot, which therefore runs whether or
    // not a box is open and has to leave early by itself.
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "NotificationsManagerNewFrame"}, true);
}

NotificationsManager::~NotificationsManager()
{
    // kit_ is the last member declared, so after this body it is destroyed first, ahead of the
    // held element references.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void NotificationsManager::OnLogicEvent(int32_t code)
{
    if (code != kLogicEventGuiCreated)
        return;
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    if (dialogs == nullptr)
        return;
    messageBox_ = qvgui::EngineRef<irr::gui::IGUIElement>::grabbing(
        dialogs->GetTopLevelElementForGuiDialog("notificationMessageBox"));
    // Emptied before the lookup, so that a missing box does not leave the timer line of an earlier
    // one behind.
    timerText_ = {};
    if (messageBox_)
    {
        // The second argument makes the search go down through nested children; the grid's cells
        // below are looked up among its direct children only.
        timerText_ = qvgui::EngineRef<irr::gui::IGUIElement>::grabbing(messageBox_->getElementFromId(kTimerId, true));
        if (auto* title = dynamic_cast<qvgui::QVGUIElement*>(messageBox_->getElementFromId(kTitleId, true)))
            title->setFont(kBoxFont);
        if (auto* timer = dynamic_cast<qvgui::QVGUIStaticText*>(timerText_.get()))
        {
            timer->setFont(kBoxFont);
            timer->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_CENTER);
        }
    }
    else
        LOG(ERROR) << "The dialog \"notificationMessageBox\" is not built; clicked notifications show nothing.";
    irr::gui::IGUIElement* grid = dialogs->GetTopLevelElementForGuiDialog("notificationsGrid");
    if (grid == nullptr)
        LOG(ERROR) << "The dialog \"notificationsGrid\" is not built; notifications are dropped.";
    // The loop runs even without a grid, so that every entry is then set to null and no cell of an
    // earlier grid stays in use. A cell of another widget type fails the cast and is treated as
    // absent.
    for (int32_t i = 0; i < kCells; ++i)
    {
        auto* cell = grid ? dynamic_cast<qvgui::QVGUINotification*>(grid->getElementFromId(i, false)) : nullptr;
        if (grid != nullptr && cell == nullptr)
            LOG(ERROR) << "The notifications grid has no cell " << i << ".";
        cells_[static_cast<size_t>(i)] = qvgui::EngineRef<qvgui::QVGUINotification>::grabbing(cell);
    }
}

void NotificationsManager::AddNotification(const std::wstring& title, const std::wstring& text, uint8_t kind,
                                           int64_t durationMs)
{
    // Looks for a visible cell with the same title first and only then for the first hidden one.
    // With "A" in cell 0 and "B" in cell 1, a new "B" rewrites cell 1, while "C" takes cell 2. A
    // title left in a hidden cell does not count as a match.
    const irr::core::stringw wideTitle(title.c_str());
    qvgui::QVGUINotification* chosen = nullptr;
    for (const auto& cell : cells_)
        if (cell && cell->isVisible() && cell->getTitle() == wideTitle)
        {
            chosen = cell.get();
            break;
        }
    if (chosen == nullptr)
    {
        for (const auto& cell : cells_)
            if (cell && !cell->isVisible())
            {
                chosen = cell.get();
                chosen->setTitle(wideTitle);
                break;
            }
    }
    if (chosen == nullptr)
    {
        // An empty first cell is taken as the sign that the grid is not there yet; a full grid
        // drops the notification without a log line.
        if (!cells_[0])
            LOG(WARNING) << "A notification arrived before the notifications grid exists; dropped.";
        return; // six in use: dropped
    }
    chosen->setBody(irr::core::stringw(text.c_str()));
    chosen->setNotificationType(kind);
    // A negative duration becomes 0 before the cast, since as an unsigned number it would turn
    // into an enormous one.
    chosen->setTimer(static_cast<irr::u64>(durationMs > 0 ? durationMs : 0));
    // Being visible is what marks the cell as taken, for the searches above as well.
    chosen->setVisible(true);
}

void NotificationsManager::ShowMessageBox(const irr::core::stringw& title, const irr::core::stringw& content,
                                          bool hasTimer, int32_t cellId)
{
    // Returns before selectedCell_ changes, so a bad id leaves the earlier choice in place.
    if (!ValidCell(cellId) || !messageBox_)
        return;
    selectedCell_ = cellId;
    // Centring and focus happen only on opening; a box already on screen keeps its place and just
    // gets the new contents.
    if (!messageBox_->isVisible())
    {
        qvgui::QVGUIEnvironment* gui = host_.Gui();
        // Without a GUI environment the box is centred in its parent and no focus is set.
        irr::gui::IGUIElement* root = gui != nullptr ? gui->getRootGUIElement() : messageBox_->getParent();
        if (root != nullptr)
        {
            const irr::core::recti screen = root->getRelativePosition();
            const irr::core::recti box = messageBox_->getRelativePosition();
            const irr::s32 cx = (screen.UpperLeftCorner.X + screen.LowerRightCorner.X) / 2;
            const irr::s32 cy = (screen.UpperLeftCorner.Y + screen.LowerRightCorner.Y) / 2;
            // On a 1920 by 1080 screen a box of 400 by 300 has centre 960, 540 and halves 200 and
            // 150, so it spans 760 to 1160 and 390 to 690.
            const irr::s32 hw = box.getWidth() / 2;
            const irr::s32 hh = box.getHeight() / 2;
            messageBox_->setRelativePosition(irr::core::recti(cx - hw, cy - hh, cx + hw, cy + hh));
        }
        messageBox_->setVisible(true);
        if (gui != nullptr)
            gui->setFocus(messageBox_.get());
    }
    if (irr::gui::IGUIElement* line = messageBox_->getElementFromId(kTitleId, true))
        line->setText(title.c_str());
    if (irr::gui::IGUIElement* line = messageBox_->getElementFromId(kContentId, true))
        line->setText(content.c_str());
    // This visibility doubles as the flag that the frame slot reads to decide whether there is a
    // count-down to refresh.
    if (timerText_)
        timerText_->setVisible(hasTimer);
}

// selectedCell_ is kept, so SelectedCell() still names the last cell opened.
void NotificationsManager::HideMessageBox()
{
    if (messageBox_)
        messageBox_->setVisible(false);
}

void NotificationsManager::HideNotification()
{
    if (!ValidCell(selectedCell_))
        return;
    // Hiding the cell is enough to free it for AddNotification. The box closes even when the cell
    // itself is absent.
    if (qvgui::QVGUINotification* cell = Cell(selectedCell_))
        cell->setVisible(false);
    HideMessageBox();
}

void NotificationsManager::NotificationsManagerNewFrame()
{
    if (!ValidCell(selectedCell_) || !messageBox_ || !timerText_ || !timerText_->isVisible())
        return;
    const qvgui::QVGUINotification* cell = Cell(selectedCell_);
    if (cell == nullptr)
        return;
    const auto expiry = static_cast<int64_t>(cell->getExpiryTime());
    // The expiry is read from the cell on each frame, so a change to it shows at once. With expiry
    // 5000 and GameClock 2000 the text is that of 3000 ms; once the clock has passed the expiry it
    // stays at "0" instead of going negative.
    const std::string remaining = expiry >= GameClock ? FormatDurationMs(expiry - GameClock) : "0";
    timerText_->setText(irr::core::stringw(remaining.c_str()).c_str());
}

// Works on the cells alone: the message box and selectedCell_ are left as they are.
void NotificationsManager::ClearCells()
{
    for (const auto& cell : cells_)
        if (cell)
        {
            cell->setTitle(L"");
            cell->setNotificationType(0);
            cell->setBody(L"");
            cell->setVisible(false);
        }
}

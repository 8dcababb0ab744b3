/*
 * Keeps the effects last set in ending order, with one ready-made table row for each, and hands
 * those rows to the table signal on every frame in which the dialog is visible. SetTweaks rebuilds
 * tweaks_, rows_ and shownSteps_ together, so one index means the same effect in all three;
 * BuildTweakTable relies on that and rewrites only the time cell. The frame slot compares the
 * dialog's visibility with reportedOpen_ and tells the server only when they differ, while
 * HideCustomTweak reports a close without comparing.
 */
#include "logic/ship/tweak_manager.h"

#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/profiled_step.h"
#include "logic/ship/buff_texts.h"
#include "logic/ship/ship_window_host.h"
#include "net/client_messages/flight_messages.h"

#include <algorithm>
#include <cstdlib>

namespace
{

#define TWEAK_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(TweakManagerNewFrame, &TweakManager::TweakManagerNewFrame)                                        \
    SLOT(HideCustomTweak, &TweakManager::HideCustomTweak)
QVGUI_SLOT_TABLE(kTweakSlots, TWEAK_MANAGER_SLOTS)

constexpr qvgui::WindowDeclaration kTweakWindow{TweakManager::kName, kTweakSlots, {}};

// Soonest-ending first; effects without end (-1, the largest unsigned) last, by type.
bool EndsEarlier(const TweakManager::Tweak& a, const TweakManager::Tweak& b)
{
    if (a.expires == -1 && b.expires == -1)
        return a.type < b.type;
    // As an unsigned value -1 becomes 2^64 - 1, so an effect ending at 5000 sorts before an
    // endless one.
    return static_cast<uint64_t>(a.expires) < static_cast<uint64_t>(b.expires);
}

qvgui::QVGUITableCell Cell(const std::wstring& text, uint32_t colour, int32_t icon = -1)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    cell.icon = icon;
    return cell;
}

} // namespace

const qvgui::WindowDeclaration& TweakManager::Window()
{
    return kTweakWindow;
}

TweakManager::TweakManager(qvgui::BindingRegistry& registry, ShipWindowHost& host)
    : registry_(registry), host_(host), kit_(registry, kTweakWindow, this)
{
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "TweakManagerNewFrame"}, true);
}

// The registry was given the address of table_, so the signal is withdrawn under the same name
// before the member goes.
TweakManager::~TweakManager()
{
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void TweakManager::SetTweaks(std::vector<std::pair<uint8_t, managers::BuffEntry>> tweaks)
{
    tweaks_.clear();
    for (const auto& [id, buff] : tweaks)
        tweaks_.push_back({static_cast<int8_t>(id), buff.value, buff.flag != 0, buff.expiry});
    // Effects that end at the same moment keep the order in which they came in.
    std::stable_sort(tweaks_.begin(), tweaks_.end(), EndsEarlier);
    rows_.clear();
    for (const Tweak& tweak : tweaks_)
    {
        // The sign is dropped for the look-ups: id 200 is stored as -56 and shown as type 56.
        // Widening first lets -128 become 128.
        const int32_t type = std::abs(static_cast<int32_t>(tweak.type));
        const uint32_t colour = buff_texts::Colour(type, tweak.amount);
        auto row = std::make_shared<qvgui::QVGUITable::Row>(4u);
        row->textRevision = 1;
        row->userData = irr::core::stringw(std::to_wstring(type).c_str());
        row->addCell(Cell(L"", buff_texts::kWhite, buff_texts::Icon(type, tweak.amount)));
        row->addCell(Cell(buff_texts::Name(type, !tweak.percent), buff_texts::kWhite));
        row->addCell(Cell(buff_texts::Amount(type, tweak.amount, tweak.percent), colour));
        // The fourth cell is the one kTimeLeftCell points at; it stays empty until BuildTweakTable
        // fills it.
        row->addCell(Cell(L"", colour));
        rows_.push_back(std::move(row));
    }
    // With no step recorded, the next build compares the time text of every new row.
    shownSteps_.assign(rows_.size(), kNoStep);
}

void TweakManager::OnLogicEvent(int32_t event)
{
    // Nothing is sent here; a window still visible on the next frame is reported as opened again.
    if (event == kLogicEventBackToLogin)
        reportedOpen_ = false;
}

void TweakManager::BuildTweakTable()
{
    // Only the times change from frame to frame; the rows are the table's too. The list is kept for its
    // room, and emptied after the emission: the table reads how many hold a row.
    qvgui::QVGUITable::RowList& rows = emitted_;
    rows.clear();
    rows.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
    {
        const int64_t expires = tweaks_[i].expires;
        const int64_t step = buff_texts::TimeLeftStep(expires, GameClock);
        // The rows are only ever written here, so a kept step means a kept text.
        if (shownSteps_[i] != step)
        {
            shownSteps_[i] = step;
            const std::wstring text = buff_texts::TimeLeft(expires, GameClock);
            irr::core::stringw& timeLeft = rows_[i]->cells[kTimeLeftCell].text;
            if (text != timeLeft.c_str())
            {
                timeLeft = text.c_str();
                // The revision rises only when the text really differs, since a new step can still
                // give the same words.
                ++rows_[i]->textRevision;
            }
        }
        rows.push_back(rows_[i]);
    }
    table_.emit(rows);
    rows.clear();
}

void TweakManager::ReportOpen(bool open)
{
    CSMTweakWindow(open ? 1 : 0).Send();
    reportedOpen_ = open;
}

void TweakManager::TweakManagerNewFrame()
{
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->5");
    // Without an answer about the dialog, neither branch runs and reportedOpen_ keeps its value.
    const std::optional<bool> visible = host_.DialogVisible(kDialog);
    if (!visible)
        return;
    if (*visible)
    {
        if (!reportedOpen_)
            ReportOpen(true);
        BuildTweakTable();
    }
    else if (reportedOpen_)
        ReportOpen(false);
}

void TweakManager::HideCustomTweak()
{
    ReportOpen(false);
}

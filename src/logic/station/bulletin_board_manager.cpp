#include "logic/station/bulletin_board_manager.h"

#include "game/game_status.h"
#include "logic/station/station_page_text.h"
#include "messages/social/social_lists.h"
#include "model/items/game_data_names.h"
#include "net/bufio.h"
#include "net/client_messages/station_messages.h"
#include "net/listener_messages.h"

#include <glog/logging.h>

#include <algorithm>
#include <sstream>

namespace
{

#define NEW_BULLETIN_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(CreditsChanged, &NewBulletinManager::CreditsChanged)                                              \
    SLOT(MessageChanged, &NewBulletinManager::MessageChanged)
QVGUI_SLOT_TABLE(kNewBulletinSlots, NEW_BULLETIN_MANAGER_SLOTS)

#define BULLETIN_BOARD_MANAGER_SLOTS(SLOT)                                                                   \
    SLOT(OnAddGlobal, &BulletinBoardManager::OnAddGlobal)                                                  \
    SLOT(OnMoreTop, &BulletinBoardManager::OnMoreTop)                                                      \
    SLOT(OnMoreTopTeams, &BulletinBoardManager::OnMoreTopTeams)                                            \
    SLOT(OnItemchangedTopTeams, &BulletinBoardManager::OnItemchangedTopTeams)                              \
    SLOT(OnNewBulletin, &BulletinBoardManager::OnNewBulletin)                                              \
    SLOT(OnInitBulletinBoard, &BulletinBoardManager::OnInitBulletinBoard)
QVGUI_SLOT_TABLE(kBoardSlots, BULLETIN_BOARD_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kNewBulletinValues[] = {
    // Registered for the layout; never emitted.
    {"edit_message_text", Text},
    // "100" when the dialog opens.
    {"edit_credits_text", Text},
};
constexpr qvgui::BoundValueName kBoardValues[] = {
    {"table_bboard_text", Text},
    {"table_topplayers_text", Text},
    {"table_topteams_text", Text},
    {"static_teaminfo_text", Text},
    {"table_topdgsquad_text", Text},
};

constexpr qvgui::WindowDeclaration kNewBulletinWindow{NewBulletinManager::kName, kNewBulletinSlots,
                                                      kNewBulletinValues};
constexpr qvgui::WindowDeclaration kBoardWindow{BulletinBoardManager::kName, kBoardSlots, kBoardValues};

// The credits typed with their thousands separators: "1,000" is a thousand.
int32_t TypedCredits(const irr::core::stringw& text)
{
    std::wstring digits(text.c_str(), text.size());
    std::erase(digits, L',');
    return station_text::LeadingInt32(digits.c_str());
}

std::wstring Cells(std::initializer_list<std::wstring> cells)
{
    std::wstring text;
    for (const std::wstring& cell : cells)
        text += cell + L"|";
    return text;
}

} // namespace

const qvgui::WindowDeclaration& NewBulletinManager::Window()
{
    return kNewBulletinWindow;
}

NewBulletinManager::NewBulletinManager(qvgui::BindingRegistry& registry) : kit_(registry, kNewBulletinWindow, this)
{
}

NewBulletinManager::~NewBulletinManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void NewBulletinManager::ShowCredits(const wchar_t* text)
{
    kit_.EmitText("edit_credits_text", text);
}

const qvgui::WindowDeclaration& BulletinBoardManager::Window()
{
    return kBoardWindow;
}

BulletinBoardManager::BulletinBoardManager(qvgui::BindingRegistry& registry, BulletinBoardHost& host)
    : host_(host), kit_(registry, kBoardWindow, this)
{
}

BulletinBoardManager::~BulletinBoardManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void BulletinBoardManager::ReadBulletinBoard(BufIn& in)
{
    const int32_t target = in.ReadInt32();
    if (target > 0 && target != dockedBaseId)
    {
        LOG(WARNING) << "Invalid bboard target: " << target;
        return;
    }
    const int16_t count = in.ReadInt16();
    if (count == 0)
        return;
    // Read aside: a board cut short leaves the one shown.
    std::vector<Bulletin> read;
    for (int16_t i = 0; i < count; ++i)
    {
        Bulletin bulletin;
        bulletin.number = in.ReadInt32();
        bulletin.firstText = in.ReadString();
        bulletin.secondNumber = in.ReadInt32();
        bulletin.secondText = in.ReadString();
        read.push_back(std::move(bulletin));
    }
    bulletins_ = std::move(read);
    std::wstring text;
    for (const Bulletin& bulletin : bulletins_)
        text += Cells({station_text::CellName(bulletin.secondText), std::to_wstring(bulletin.number),
                       station_text::CellName(bulletin.firstText)});
    kit_.EmitText("table_bboard_text", text.c_str());
}

bool BulletinBoardManager::OnTopListReply(SCmessage& message, BufIn& in)
{
    if (dynamic_cast<SCMtopplayers*>(&message) != nullptr)
        ReadTopPlayers(in);
    else if (dynamic_cast<SCMtopteams*>(&message) != nullptr)
        ReadTopTeams(in);
    else if (dynamic_cast<SCMtopdgsquads*>(&message) != nullptr)
        ReadTopSquads(in);
    else
        return false;
    return true;
}

void BulletinBoardManager::ReadTopPlayers(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    std::wstring text;
    for (int16_t i = 0; i < count; ++i)
    {
        const int16_t level = in.ReadInt16();
        const std::string first = in.ReadString();
        const std::string second = in.ReadString();
        text += Cells({WidenBytes(FormatLevelNumber(static_cast<int32_t>(level))), station_text::CellName(first),
                       station_text::CellName(second)});
    }
    kit_.EmitText("table_topplayers_text", text.c_str());
}

void BulletinBoardManager::ReadTopTeams(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    // Read aside: the names and records change only when the list is read whole.
    std::vector<std::pair<std::string, TeamInfluence>> read;
    for (int16_t i = 0; i < count; ++i)
    {
        std::pair<std::string, TeamInfluence> entry;
        entry.first = in.ReadString();
        entry.second.number = in.ReadInt32();
        const int16_t n = in.ReadInt16();
        // Eleven values or more begin with one that is not a category's.
        const int16_t skipped = n >= 11 ? 1 : 0;
        for (int16_t k = 0; k < n; ++k)
        {
            const uint16_t value = in.ReadUInt16();
            const int16_t slot = static_cast<int16_t>(k - skipped);
            if (slot >= 0 && static_cast<size_t>(slot) < TeamInfluence::kCategories)
                entry.second.values[static_cast<size_t>(slot)] = value;
        }
        read.push_back(std::move(entry));
    }
    teamNames_.clear();
    std::wstring text;
    for (const auto& [name, influence] : read)
    {
        teamNames_.push_back(name);
        teamInfluence_[name] = influence;
        text += Cells({station_text::CellName(name), std::to_wstring(influence.number)});
    }
    kit_.EmitText("table_topteams_text", text.c_str());
}

void BulletinBoardManager::ReadTopSquads(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    std::wstring text;
    for (int16_t i = 0; i < count; ++i)
    {
        const int16_t value = in.ReadInt16();
        const std::string name = in.ReadString();
        const int16_t members = in.ReadInt16();
        std::wstring joined;
        for (int16_t k = 0; k < members; ++k)
            joined += (k == 0 ? L"" : L", ") + station_text::CellName(in.ReadString());
        std::wostringstream shown;
        shown << static_cast<float>(value * 0.001);
        text += Cells({shown.str(), station_text::CellName(name), joined});
    }
    kit_.EmitText("table_topdgsquad_text", text.c_str());
}

void BulletinBoardManager::OnInitBulletinBoard()
{
    if (dockedBaseId == 0)
        return;
    CSMgetstnbboard(dockedBaseId).Send();
    kit_.EmitText("static_teaminfo_text", L"");
    Register();
    topPlayersCount_ = kListStep;
    topTeamsCount_ = kListStep;
    CSMgettopplayers(static_cast<uint16_t>(topPlayersCount_)).Send();
    CSMgettopteams(static_cast<uint16_t>(topTeamsCount_)).Send();
    CSMgettopdgsquads(static_cast<uint16_t>(topTeamsCount_)).Send();
}

void BulletinBoardManager::OnMoreTop()
{
    topPlayersCount_ += kListStep;
    CSMgettopplayers(static_cast<uint16_t>(topPlayersCount_)).Send();
}

void BulletinBoardManager::OnMoreTopTeams()
{
    topTeamsCount_ += kListStep;
    CSMgettopteams(static_cast<uint16_t>(topTeamsCount_)).Send();
}

void BulletinBoardManager::OnItemchangedTopTeams(const irr::core::stringw& index)
{
    const int32_t i = station_text::LeadingInt32(index);
    // No row has a negative index.
    if (i < 0)
        return;
    if (static_cast<size_t>(i) >= teamNames_.size())
    {
        OnMoreTopTeams();
        return;
    }
    const TeamInfluence& influence = teamInfluence_[teamNames_[static_cast<size_t>(i)]];
    std::wstring text;
    for (size_t k = 0; k < TeamInfluence::kCategories; ++k)
        text += (k == 0 ? L"" : L", ") + std::wstring(kCategoryNames[k]) + L": " + std::to_wstring(influence.values[k]);
    kit_.EmitText("static_teaminfo_text", text.c_str());
}

void BulletinBoardManager::OnAddGlobal()
{
    auto* newBulletin = LogicManager::Find<NewBulletinManager>(NewBulletinManager::kName);
    if (newBulletin == nullptr)
        return;
    host_.OpenNewBulletinDialog();
    newBulletin->ShowCredits(L"100");
}

void BulletinBoardManager::OnNewBulletin()
{
    auto* newBulletin = LogicManager::Find<NewBulletinManager>(NewBulletinManager::kName);
    if (newBulletin == nullptr)
        return;
    const std::wstring message(newBulletin->messageText.c_str(), newBulletin->messageText.size());
    CSMnewbulletin(0, TypedCredits(newBulletin->creditsText), NarrowToLowBytes(message)).Send();
    host_.CloseNewBulletinDialog();
}

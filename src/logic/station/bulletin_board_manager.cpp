/*
 * Fills the station's bulletin board page and sends new bulletins from a small dialog. Opening the
 * page sends one request for the board and one for each top list. The replies come back through
 * ReadBulletinBoard and OnTopListReply, which parse a message completely, then turn it into one
 * long cell text and emit it to a bound value. Selecting a team needs no request while its row is
 * listed, because ShowTopTeams keeps the names in row order and the influence values by name. The
 * dialog's manager holds the typed texts, and the board's manager finds it by name when it is time
 * to send.
 */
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
// Each table goes out as a single text under one of these names, so a name here has to match the
// string passed to EmitText.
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
    // Commas go wherever they stand, not just at thousands positions: "10,00" is read as 1000.
    std::wstring digits(text.c_str(), text.size());
    std::erase(digits, L',');
    return station_text::LeadingInt32(digits.c_str());
}

// Ends every cell with a bar, the last one too, so rows can simply be appended: {"a", "b"} gives
// "a|b|". Nothing marks the end of a row, so each table must pass the same number of cells for
// every row.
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
    // Without a logic manager there is no registration to take back, hence the null check.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Changes only what the box shows; creditsText is set by the CreditsChanged slot.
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
    // Read whole first: a board cut short leaves the one shown.
    BulletinBoard board = ReadBulletinBoardPayload(in, dockedBaseId);
    // The reader was given dockedBaseId to compare with the board's target, so a reply for another
    // station is dropped here before it can replace bulletins_.
    if (!board.forDockedStation)
    {
        LOG(WARNING) << "Invalid bboard target: " << board.target;
        return;
    }
    if (board.count == 0)
        return;
    bulletins_ = std::move(board.bulletins);
    std::wstring text;
    // The second text leads and the first text ends the row: firstText "Hi", number 500 and
    // secondText "Bob" give "Bob|500|Hi|".
    for (const Bulletin& bulletin : bulletins_)
        text += Cells({station_text::CellName(bulletin.secondText), std::to_wstring(bulletin.number),
                       station_text::CellName(bulletin.firstText)});
    kit_.EmitText("table_bboard_text", text.c_str());
}

// The message's type picks the reader. For any other type it returns false without reading from
// the buffer.
bool BulletinBoardManager::OnTopListReply(SCmessage& message, BufIn& in)
{
    // Each list is read whole before it is shown.
    if (dynamic_cast<SCMtopplayers*>(&message) != nullptr)
        ShowTopPlayers(ReadTopPlayers(in));
    else if (dynamic_cast<SCMtopteams*>(&message) != nullptr)
        ShowTopTeams(ReadTopTeams(in));
    else if (dynamic_cast<SCMtopdgsquads*>(&message) != nullptr)
        ShowTopSquads(ReadTopSquads(in));
    else
        return false;
    return true;
}

void BulletinBoardManager::ShowTopPlayers(const std::vector<TopPlayer>& players)
{
    // The text is built anew from each reply because the requests ask for a running total, not for
    // the next five. An empty list clears the table.
    std::wstring text;
    for (const TopPlayer& player : players)
        text += Cells({WidenBytes(FormatLevelNumber(static_cast<int32_t>(player.level))),
                       station_text::CellName(player.firstText), station_text::CellName(player.secondText)});
    kit_.EmitText("table_topplayers_text", text.c_str());
}

void BulletinBoardManager::ShowTopTeams(const std::vector<TopTeam>& teams)
{
    // Row i of the table must be teamNames_[i], so the names are cleared and refilled together
    // with the rows. teamInfluence_ is not cleared: a team listed again has its values
    // overwritten.
    teamNames_.clear();
    std::wstring text;
    for (const TopTeam& team : teams)
    {
        teamNames_.push_back(team.name);
        teamInfluence_[team.name] = team.influence;
        text += Cells({station_text::CellName(team.name), std::to_wstring(team.influence.number)});
    }
    kit_.EmitText("table_topteams_text", text.c_str());
}

void BulletinBoardManager::ShowTopSquads(const std::vector<TopSquad>& squads)
{
    std::wstring text;
    for (const TopSquad& squad : squads)
    {
        std::wstring members;
        for (size_t k = 0; k < squad.members.size(); ++k)
            members += (k == 0 ? L"" : L", ") + station_text::CellName(squad.members[k]);
        // The value in thousandths, as a float in the stream's default form: 12345 shows as 12.345.
        std::wostringstream value;
        // The stream prints six significant digits, so larger values lose decimals: 1234567 shows
        // as 1234.57.
        value << static_cast<float>(squad.value * 0.001);
        text += Cells({value.str(), station_text::CellName(squad.name), members});
    }
    kit_.EmitText("table_topdgsquad_text", text.c_str());
}

void BulletinBoardManager::OnInitBulletinBoard()
{
    // A dockedBaseId of 0 means there is no station to ask about, so nothing is sent.
    if (dockedBaseId == 0)
        return;
    CSMgetstnbboard(dockedBaseId).Send();
    kit_.EmitText("static_teaminfo_text", L"");
    Register();
    // Each opening starts again at five entries, even if the lists had been extended before. The
    // squads have no counter of their own and borrow the teams' count.
    topPlayersCount_ = kListStep;
    topTeamsCount_ = kListStep;
    CSMgettopplayers(static_cast<uint16_t>(topPlayersCount_)).Send();
    CSMgettopteams(static_cast<uint16_t>(topTeamsCount_)).Send();
    CSMgettopdgsquads(static_cast<uint16_t>(topTeamsCount_)).Send();
}

void BulletinBoardManager::OnMoreTop()
{
    // Asks for the whole list at its new length: 5, then 10, then 15.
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
    // An index past the last team asks for a longer list instead of showing a team: with five
    // names, index 5 requests ten.
    if (static_cast<size_t>(i) >= teamNames_.size())
    {
        OnMoreTopTeams();
        return;
    }
    // ShowTopTeams stores an influence entry for every name it lists, so this lookup finds an
    // existing one.
    const TeamInfluence& influence = teamInfluence_[teamNames_[static_cast<size_t>(i)]];
    std::wstring text;
    // Names and values are paired by category index, giving "Stations: 3, Trading: 0" and so on; a
    // reordered kCategoryNames would mislabel the numbers.
    for (size_t k = 0; k < TeamInfluence::kCategories; ++k)
        text += (k == 0 ? L"" : L", ") + std::wstring(kCategoryNames[k]) + L": " + std::to_wstring(influence.values[k]);
    kit_.EmitText("static_teaminfo_text", text.c_str());
}

void BulletinBoardManager::OnAddGlobal()
{
    auto* newBulletin = LogicManager::Find<NewBulletinManager>(NewBulletinManager::kName);
    if (newBulletin == nullptr)
        return;
    // The host builds the dialog in this call, so the default credits are emitted after it, when
    // there is a box to show them.
    host_.OpenNewBulletinDialog();
    newBulletin->ShowCredits(L"100");
}

void BulletinBoardManager::OnNewBulletin()
{
    auto* newBulletin = LogicManager::Find<NewBulletinManager>(NewBulletinManager::kName);
    if (newBulletin == nullptr)
        return;
    const std::wstring message(newBulletin->messageText.c_str(), newBulletin->messageText.size());
    // The texts come from the dialog's manager, as its slots last stored them. The dialog closes
    // at once, without waiting for an answer from the server.
    CSMnewbulletin(0, TypedCredits(newBulletin->creditsText), NarrowToLowBytes(message)).Send();
    host_.CloseNewBulletinDialog();
}

// The station window's Bulletin Board page ("bBoardDialog"): the bulletins posted at the station and the
// game's top players, teams (a team's influence values on selection) and squads, each list the server's
// reply, asked for five more at a time. A new bulletin's text and credits are typed into a small dialog of
// its own ("newBulletinDialog", NewBulletinManager).
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/bulletin_board_manager.h"
#include "messages/station/station_page_payloads.h"
#include "net/listener_registry.h"

#include <irrString.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the page needs of the application; tests put doubles here.
class BulletinBoardHost
{
public:
    virtual ~BulletinBoardHost() = default;
    // Builds and shows the new-bulletin dialog; closes it.
    virtual void OpenNewBulletinDialog() = 0;
    virtual void CloseNewBulletinDialog() = 0;
};

// The typed texts of the new-bulletin dialog, kept after a bulletin is sent.
class NewBulletinManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "NewBulletinManager";
    static constexpr const char* kDialog = "newBulletinDialog";

    static const qvgui::WindowDeclaration& Window();

    explicit NewBulletinManager(qvgui::BindingRegistry& registry);
    ~NewBulletinManager() override;
    NewBulletinManager(const NewBulletinManager&) = delete;
    NewBulletinManager& operator=(const NewBulletinManager&) = delete;

    // Named slots.
    void CreditsChanged(const irr::core::stringw& text) { creditsText = text; }
    void MessageChanged(const irr::core::stringw& text) { messageText = text; }

    // Sets the credits box's text.
    void ShowCredits(const wchar_t* text);

    irr::core::stringw creditsText;
    irr::core::stringw messageText;

private:
    qvgui::WindowKit kit_;
};

class BulletinBoardManager final : public MsgNotifyReq, public managers::BulletinBoardManager
{
public:
    static constexpr const char* kDialog = "bBoardDialog";
    // Each list is asked for this many more at a time.
    static constexpr int32_t kListStep = 5;
    // The influence categories' display names, in category order.
    static constexpr std::array<const wchar_t*, TeamInfluence::kCategories> kCategoryNames = {
        L"Stations",   L"Trading",  L"Loyalty",  L"Ownership",  L"Deadliness",
        L"Population", L"Mining",   L"Activity", L"Experience", L"Production"};

    static const qvgui::WindowDeclaration& Window();

    BulletinBoardManager(qvgui::BindingRegistry& registry, BulletinBoardHost& host);
    ~BulletinBoardManager() override;
    BulletinBoardManager(const BulletinBoardManager&) = delete;
    BulletinBoardManager& operator=(const BulletinBoardManager&) = delete;

    // The station's board; kept and shown only when read whole.
    void ReadBulletinBoard(BufIn& in) override;
    // The top lists' replies; false for any other message.
    bool OnMessage(SCmessage& message, BufIn& in) override { return OnTopListReply(message, in); }
    bool OnTopListReply(SCmessage& message, BufIn& in);

    const std::vector<Bulletin>& Bulletins() const { return bulletins_; }
    const std::vector<std::string>& TeamNames() const { return teamNames_; }

    // Named slots.
    void OnInitBulletinBoard();
    void OnMoreTop();
    void OnMoreTopTeams();
    void OnItemchangedTopTeams(const irr::core::stringw& index);
    void OnAddGlobal();
    void OnNewBulletin();

private:
    void ShowTopPlayers(const std::vector<TopPlayer>& players);
    void ShowTopTeams(const std::vector<TopTeam>& teams);
    void ShowTopSquads(const std::vector<TopSquad>& squads);

    BulletinBoardHost& host_;
    qvgui::WindowKit kit_;
    std::vector<Bulletin> bulletins_;
    std::vector<std::string> teamNames_;
    std::map<std::string, TeamInfluence> teamInfluence_;
    int32_t topPlayersCount_ = 0;
    int32_t topTeamsCount_ = 0;
};

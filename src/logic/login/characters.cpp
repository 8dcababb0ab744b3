// The character list, its pages and previews, the choice of a character and the creation of one.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/config.h"
#include "core/number_text.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "net/client_messages/connection_messages.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <utility>

#include <IGUIElement.h>

using namespace login_detail;

namespace
{

// Builds the button text line by line. A level or credits value of -1 means unknown and drops that
// line, while the info line is added even when empty. "Ann" with info "Cadet", level 12 and
// credits -1 gives three lines: the name, the info and "Level: 12".
std::wstring CharacterDisplayText(const ConnectManager::CharacterEntry& entry)
{
    std::wstring text = entry.name + L"\n" + entry.info;
    if (!entry.info2.empty())
        text += L"\n" + entry.info2;
    if (entry.level != -1)
        text += L"\nLevel: " + WidenBytes(FormatThousands(entry.level));
    if (entry.credits != -1)
        text += L"\nCredits: " + WidenBytes(FormatShortNumber(entry.credits)) + L"\n";
    return text;
}

} // namespace

// The list owns the skins of its entries and holds the pointers needed to release them, so they
// are released before the entries go. Use this instead of clearing the vector directly.
void ConnectManager::ClearCharacters()
{
    for (CharacterEntry& entry : characters)
        if (entry.skin != nullptr && parts_.releaseSkin)
            parts_.releaseSkin(entry.skin);
    characters.clear();
}

void ConnectManager::OnLoginDone()
{
    // A cancel can arrive while the login is still running. It is tested before any state changes,
    // so a cancelled login returns to the connect view without saving preferences or building the
    // scene.
    if (cancelConnect.load())
    {
        LogError(host_.GetString("id_connectcanceled"));
        ShowConnectState();
        return;
    }
    reconnectDelay = 0;
    errorBoxPending = false;
    LogError(host_.GetString("id_done_nowchar"));
    // SelectCharacterSlot ignores choices in any other state, so this must be set before the
    // player can pick a character.
    LoginState = kLoginStateCharacterList;
    SavePrefs();
    EmitFlag("space_panel_visible", false);
    SetLoginWidgetsVisible(false);
    BuildLoginScene();
    // Holds off the lag killer while the scene loads. Its first frame after these five seconds
    // only takes a baseline, so the levels change after about six seconds at the earliest.
    for (int64_t& deadline : LagKiller.measureAfter)
        deadline = GameClock + 5000;
    SetCharacterSelectVisible(true);
    SetLastLoginText();
}

void ConnectManager::OpenCharacterList()
{
    // Releases the skins of an earlier list before new entries arrive through AddCharacter.
    ClearCharacters();
    EmitFlag("space_panel_visible", false);
    SetLoginWidgetsVisible(false);
    host_.DestroyDialog(L"connectionDialog");
    // During an automatic reconnect the dialog stays hidden, because SelectDefaultCharacter makes
    // the choice.
    if (!AutoReconnectActive.load())
        EmitFlag("charselect_visible", true);
    // The list is empty here, so this blanks the buttons and previews and offers the new-character
    // entry.
    CheckBetaCompatibility();
    EmitText("combo_character_text", L"");
}

// Appends one character and redraws the page at once, so the list fills as entries arrive. The
// entry takes over the skin pointer until ClearCharacters releases it. The returned index is the
// position in the whole list, not on the page.
int32_t ConnectManager::AddCharacter(int32_t id, const std::wstring& name, int32_t level, int64_t credits,
                                     const std::wstring& info, const std::wstring& info2, int32_t visageId,
                                     VisageSkin* skin)
{
    CharacterEntry entry;
    entry.name = name;
    entry.id = id;
    entry.credits = credits;
    // Stored in 16 bits, so a level must not exceed 32767; -1 survives the cast and still means
    // unknown.
    entry.level = static_cast<int16_t>(level);
    entry.visageId = visageId;
    entry.info = info;
    entry.info2 = info2;
    entry.skin = skin;
    // Built once from the finished entry, so the name, infos, level and credits must be set before
    // this line.
    entry.displayText = CharacterDisplayText(entry);
    characters.push_back(std::move(entry));
    CheckBetaCompatibility();
    return static_cast<int32_t>(characters.size()) - 1;
}

// Besides the feature check its name suggests, this redraws the whole character page. It is called
// after each change to the list or the offset, and it first hides everything so that no control of
// the former page stays behind.
void ConnectManager::CheckBetaCompatibility()
{
    // Without this bit in the server's feature flags the list is not drawn at all and the window
    // goes back to the connect view.
    if ((ServerFeaturesLow.load() & kLiveServerAcceptsClientBit) == 0)
    {
        LogError(L"The current beta client is not compatible with live server.");
        ShowConnectState();
        return;
    }
    EmitFlag("button_offsetinc_visible", false);
    EmitFlag("button_offsetdec_visible", false);
    EmitFlag("entry_newcharacter_visible", false);
    // Buttons are numbered from 1 and preview slots from 0, hence the n - 1. A visage id of -1
    // clears the preview.
    for (int32_t n = 1; n <= kCharactersPerPage; ++n)
    {
        SetCharacterButtonText(n, L"");
        SetCharacterButtonVisible(n, false);
        ShowCharacterPreview(n - 1, -1, nullptr);
    }
    if (characterOffset > 0)
        EmitFlag("button_offsetdec_visible", true);
    const int32_t count = static_cast<int32_t>(characters.size());
    // A new character is offered only on the last page. With five per page, seven characters and a
    // limit of eight, offset 0 shows the forward button (5 < 7) and offset 5 the new-character
    // entry (10 is not below 7, but 8 > 7).
    if (characterOffset + kCharactersPerPage < count)
        EmitFlag("button_offsetinc_visible", true);
    else if (characterSlotLimit > count)
        EmitFlag("entry_newcharacter_visible", true);
    // An empty list offers creation even when the slot limit is zero or not yet known.
    if (count == 0)
        EmitFlag("entry_newcharacter_visible", true);
    // Runs to the end of the list and not of the page; the three functions called here drop slot
    // numbers outside the page themselves.
    for (int32_t i = characterOffset; i < count; ++i)
    {
        const CharacterEntry& entry = characters[static_cast<std::size_t>(i)];
        SetCharacterButtonText(i - characterOffset + 1, entry.displayText);
        SetCharacterButtonVisible(i - characterOffset + 1, true);
        ShowCharacterPreview(i - characterOffset, entry.visageId, entry.skin);
    }
}

void ConnectManager::IncCharOffset()
{
    // Moves on only if at least one character lies beyond this page, so the offset never leads to
    // an empty one.
    if (characterOffset + kCharactersPerPage < static_cast<int32_t>(characters.size()))
    {
        characterOffset += kCharactersPerPage;
        CheckBetaCompatibility();
    }
}

void ConnectManager::DecCharOffset()
{
    // The first page stays put: at offset 0 the subtraction goes negative and max brings it back
    // to 0.
    characterOffset = std::max(characterOffset - kCharactersPerPage, 0);
    CheckBetaCompatibility();
}

// The five handlers turn a button on the page into an index in the whole list: with offset 5, the
// second button picks index 6. An index past the end is ignored by SelectCharacterSlot.
void ConnectManager::SelectCharacter1()
{
    SelectCharacterSlot(characterOffset);
}
void ConnectManager::SelectCharacter2()
{
    SelectCharacterSlot(characterOffset + 1);
}
void ConnectManager::SelectCharacter3()
{
    SelectCharacterSlot(characterOffset + 2);
}
void ConnectManager::SelectCharacter4()
{
    SelectCharacterSlot(characterOffset + 3);
}
void ConnectManager::SelectCharacter5()
{
    SelectCharacterSlot(characterOffset + 4);
}

// The part shared by both ways of choosing: it makes the entry the current character and stores
// its id as the default. The id set here is what SelectDefaultCharacter looks for after a
// reconnect. Without settings only the default is skipped.
void ConnectManager::SelectCurrentCharacter(const CharacterEntry& entry)
{
    PlayerCharacterName = NarrowString(entry.name);
    host_.LoadCharacterFiles(PlayerCharacterName);
    PlayerCharacterId = entry.id;
    if (Config* config = host_.GetConfig())
        config->SetDefaultChar(entry.id);
}

void ConnectManager::SelectCharacterSlot(int32_t index)
{
    if (LoginState.load() != kLoginStateCharacterList)
        return;
    // Reaching this point ends the automatic reconnect even if the index turns out to be invalid.
    AutoReconnectActive = false;
    if (index < 0 || static_cast<std::size_t>(index) >= characters.size())
        return;
    // When the dialog cannot be hidden the choice is dropped, before any global is changed or any
    // message sent.
    if (!host_.HideDialog("characterSelectDialog", 1))
        return;
    const CharacterEntry& entry = characters[static_cast<std::size_t>(index)];
    SelectCurrentCharacter(entry);
    // Set before the broadcast below, so handlers of the event already see the new character's
    // name, id and level. The server message goes out after they have run.
    PlayerCharacterLevel = static_cast<double>(entry.level);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->BroadcastEvent(kLogicEventCharacterSelected);
    CSMselectcharacter(entry.id).Send();
}

// Chooses by the selection that CharacterSelectionChanged stored. Unlike SelectCharacterSlot it
// tells the player when nothing valid is selected, and it neither hides the dialog nor broadcasts
// the event.
void ConnectManager::Choose()
{
    const int32_t index = fields.selectedCharacter;
    if (index < 0 || static_cast<std::size_t>(index) >= characters.size())
    {
        LogError(host_.GetString("id_connect_selectchar"));
        return;
    }
    const CharacterEntry& entry = characters[static_cast<std::size_t>(index)];
    SelectCurrentCharacter(entry);
    CSMselectcharacter(entry.id).Send();
}

// Picks the character again after an automatic reconnect. It searches by id, since the position in
// the new list may differ. If the id is gone, the last character of the list is taken; an empty
// list leaves the reconnect active.
void ConnectManager::SelectDefaultCharacter()
{
    if (!AutoReconnectActive.load())
        return;
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i].id == PlayerCharacterId)
        {
            SelectCharacterSlot(static_cast<int32_t>(i));
            AutoReconnectActive = false;
            return;
        }
    if (!characters.empty())
        SelectCharacterSlot(static_cast<int32_t>(characters.size()) - 1);
}

void ConnectManager::ShowCharacterPreview(int32_t slot, int32_t visageId, VisageSkin* skin)
{
    // A skin may bring its own visage id, which replaces the given one. This can turn an id into a
    // drawable one or the reverse, so it comes before the test for a negative id.
    if (skin != nullptr && parts_.skinVisageId)
        visageId = parts_.skinVisageId(*skin, visageId);
    if (slot < 0 || slot >= kCharactersPerPage)
        return;
    irr::gui::IGUIElement* root = host_.GuiRoot();
    if (root == nullptr)
        return;
    irr::gui::IGUIElement* dialog = root->getElementFromId(kCharacterSelectElementId, true);
    irr::gui::IGUIElement* element =
        dialog != nullptr ? dialog->getElementFromId(kFirstPreviewElementId + slot, true) : nullptr;
    if (element == nullptr)
    {
        // The characters are still listed and chosen, only without their ships.
        if (!std::exchange(missingPreviewsReported_, true))
            LOG(WARNING) << (dialog == nullptr ? "Failed to get characterSelectDialog."
                                               : "Failed to get characterPreview.")
                         << " The character previews are not shown.";
        return;
    }
    // The element is found by number alone, so its type is checked before use. A wrong element
    // there is a layout error, and CHECK ends the program.
    CHECK(static_cast<int32_t>(element->getType()) == kItemPreviewType)
        << "Check failed: element->getType() == qvgui::EQVGUIET_ITEM_PREVIEW ";
    auto* preview = dynamic_cast<ICharacterPreview*>(element);
    CHECK(preview != nullptr) << "Check failed: element->getType() == qvgui::EQVGUIET_ITEM_PREVIEW ";
    // A negative id stands for an empty slot, as CheckBetaCompatibility passes when it blanks the
    // page.
    if (visageId < 0)
    {
        preview->clearPreview();
        return;
    }
    element->setVisible(true);
    preview->setPreview(visageId, skin);
}

void ConnectManager::CharSwitchButton()
{
    // Switched off so that the next list is shown and waits for the player instead of choosing the
    // same character again.
    AutoReconnectActive = false;
    host_.ReopenConnectionLater();
}

void ConnectManager::PrepareLoginScene()
{
    loginScene.PrepareLoginScene();
}

void ConnectManager::BuildLoginScene()
{
    loginScene.BuildLoginScene();
}

void ConnectManager::LeaveLoginScene()
{
    // Resets the game status for the new login too.
    loginScene.LeaveLoginScene();
}

void ConnectManager::SendCharacterCreate(const std::string& name, uint8_t faction, uint8_t ship)
{
    CSMcharactercreate(name, faction, ship).Send();
}

// The direct creation, with faction 1 and ship 1. An empty name sends nothing and leaves the
// current character's name as it was.
void ConnectManager::CharCreate()
{
    if (fields.newCharacterName.empty())
        return;
    errorBoxPending = true;
    PlayerCharacterName = NarrowString(fields.newCharacterName);
    host_.LoadCharacterFiles(PlayerCharacterName);
    SendCharacterCreate(PlayerCharacterName, 1, 1);
}

// Sends the name with faction 2 and ship 0, then closes the faction dialog. The name is also kept
// in PlayerCharacterName, from which the ship handlers below take it.
void ConnectManager::CharCreateVolcom()
{
    PlayerCharacterName = NarrowString(fields.newCharacterName);
    SendCharacterCreate(PlayerCharacterName, 2, 0);
    EmitFlag("factionselect_dialog_visible", false);
}

void ConnectManager::CharCreateCadet()
{
    PlayerCharacterName = NarrowString(fields.newCharacterName);
    SendCharacterCreate(PlayerCharacterName, 1, 0);
    EmitFlag("factionselect_dialog_visible", false);
}

// Each handler sends the name left in PlayerCharacterName by the faction step, not the text field,
// so that step must have run before. It then closes the ship dialog named in the last argument.
#define QV_SHIP_STEP(Handler, faction, ship, dialogValue)                                                    \
    void ConnectManager::Handler()                                                                           \
    {                                                                                                        \
        SendCharacterCreate(PlayerCharacterName, faction, ship);                                             \
        EmitFlag(dialogValue, false);                                                                        \
    }
// Both factions use the same ship numbers: RF sends 1, CF 2, SF 3 and FF 4, while the faction
// steps above send 0.
QV_SHIP_STEP(CharCreateVolcomRF, 2, 1, "shipselectvolcom_dialog_visible")
QV_SHIP_STEP(CharCreateVolcomCF, 2, 2, "shipselectvolcom_dialog_visible")
QV_SHIP_STEP(CharCreateVolcomSF, 2, 3, "shipselectvolcom_dialog_visible")
QV_SHIP_STEP(CharCreateVolcomFF, 2, 4, "shipselectvolcom_dialog_visible")
QV_SHIP_STEP(CharCreateCadetRF, 1, 1, "shipselectcadet_dialog_visible")
QV_SHIP_STEP(CharCreateCadetCF, 1, 2, "shipselectcadet_dialog_visible")
QV_SHIP_STEP(CharCreateCadetSF, 1, 3, "shipselectcadet_dialog_visible")
QV_SHIP_STEP(CharCreateCadetFF, 1, 4, "shipselectcadet_dialog_visible")
#undef QV_SHIP_STEP

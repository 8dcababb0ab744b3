// The game options window's manager: sound, interface and display options of the client settings, and the
// ten damage and event pop-up flags that the game server keeps for the account. It keeps its own copy of
// every option; some handlers write the settings at once, the others wait for SubmitOptions; the pop-up flags
// only ever leave in CSMoptions. The server's options message reaches it as a listener. It never touches a
// widget: the dialog binds to its bound values and named slots under the name "OptionsManager".
#pragma once

#include "gui/toolkit/chat_frame_shade.h"
#include "gui/toolkit/window_kit.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Config;
struct ClientSettings;

namespace irr
{
namespace gui
{
class IGUIElement;
}
} // namespace irr

// What the options manager needs of the client application, which it reaches only through this interface:
// the application lives above the window managers, and the tests put doubles here.
class OptionsHost
{
public:
    virtual ~OptionsHost() = default;
    virtual Config* GetConfig() = 0;
    // A built dialog of the dialog factory by name and instance; null when it is not built or there is no
    // factory.
    virtual irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) = 0;
    // Reloads the interface fonts for the base size (0 Standard, 1 Larger, 2 Largest).
    virtual void LoadFonts(int32_t fontBaseSize) = 0;
};


// The game state parts the options reach above their layer, filled by the client's start-up (src/app); an
// empty one skips the step that needs it.
struct OptionsHooks
{
    // Clears the progress of every tutorial event and the tutorial's current state.
    void (*resetTutorial)() = nullptr;
    // The drag-box selection mode (0 Standard, 1 Planar, 2 Switchable); 0 turns planar selection off, 1 on.
    void (*setDragSelectionMode)(int32_t mode) = nullptr;
};
OptionsHooks& GetOptionsHooks();

class OptionsManager final : public MsgNotifyReq, public ILogicHandler
{
public:
    static constexpr const char* kName = "OptionsManager";
    // The icon of the tutorial reset's question.
    static constexpr const char* kQuestionMarkIcon = "UI/Images/Dialogs/question_mark.png";
    // The dialog the chat shade applies to.
    static constexpr const char* kChatDialog = "spaceChat";

    // The choice lists; an entry's index is its setting's value.
    static constexpr const wchar_t* kSelectionModes = L"Standard|Planar|Switchable";
    static constexpr const wchar_t* kFontSizes = L"Standard|Larger|Largest";
    static constexpr const wchar_t* kTutorialModes = L"None|Text|Text and Voice";

    // Its named slots and bound values.
    static const qvgui::WindowDeclaration& Window();
    // The server keys of the ten pop-up flags, in ascending byte order (the order CSMoptions carries them).
    static std::span<const char* const> PopupKeys();

    // Registers its slots, itself as holder and its bound values in the registry, which must outlive it; then
    // takes the settings' snapshot and listens to the server's messages.
    OptionsManager(qvgui::BindingRegistry& registry, OptionsHost& host);
    ~OptionsManager() override;
    OptionsManager(const OptionsManager&) = delete;
    OptionsManager& operator=(const OptionsManager&) = delete;

    // Code 1 (the GUI exists): ApplyOptions.
    void OnLogicEvent(int32_t event) override;
    bool OnMessage(SCmessage& message, BufIn& in) override;
    // The server's options message sets the pop-up flags; any other message is ignored. Always false.
    bool OnOptionsReply(SCmessage& message);

    void TakeConfigSnapshot();
    void LoadConfigOptions();
    void DisplayOptions();
    void DefaultOptions();
    void SubmitOptions();
    void SaveConfigOptions();
    void SendOptions();
    void ApplyOptions();
    void ApplyChatShade(int32_t shade);
    void ResetTutorial();
    void ManualAutoConfig() {}

    // The window's handlers (named slots); check boxes send "true" or "false", sliders and lists a number,
    // the font list its entry's text.
    using Text = const irr::core::stringw&;
    void SetCheckUseSound(Text value);
    void SetCheckBackground(Text value);
    void SetCheckOralSoap(Text value);
    void SetCheckFramerate(Text value);
    void SetCheckIgnoreInvites(Text value);
    void SetCheckTeamMemberStatus(Text value);
    void SetCheckGfxPolite(Text value);
    void SetCheckTimestamps(Text value);
    void SetSliderVolume(Text value);
    void SetSliderBgVolume(Text value);
    void SetSliderFXVolume(Text value);
    void SetSliderUIVolume(Text value);
    void SetSliderTUTVolume(Text value);
    void SetSliderSpeed(Text value);
    void SetSliderChatShade(Text value);
    void SetTutorial(Text value);
    void SetDisplayTargetFloaty(Text value);
    void SetDisplayAIBaseFloaty(Text value);
    void SetDisplayTeamBaseFloaty(Text value);
    void SetDisplayWormholeFloaty(Text value);
    void SetDisplaySunFloaty(Text value);
    void SetDisplaySlaveFloaty(Text value);
    void SetDisplayDroneFloaty(Text value);
    void SetDisplayDamagePopup(Text value);
    void SetDisplayCritPopup(Text value);
    void SetDisplayScoopPopup(Text value);
    void SetDisplayCreditsPopup(Text value);
    void SetDisplaySlaveCreditsPopup(Text value);
    void SetDisplayBaseDamagePopup(Text value);
    void SetDisplaySlaveDamagePopup(Text value);
    void SetDisplayDroneDamagePopup(Text value);
    void SetDisplayPainPopup(Text value);
    void SetDisplayTradePopup(Text value);
    void SetDisplayPanRadar(Text value);
    void SetDisplayMissionTracker(Text value);
    void SetMouseSelectionMode(Text value);
    void SetFontBaseSize(Text value);
    void SetMouseZoomToggle(Text value);

    // The working copies: the settings' defaults until the snapshot, the pop-up flags off.
    bool useSound;
    bool background;
    bool oralSoap;
    bool framerate;
    bool ignoreInvites;
    bool teamMemberStatus;
    bool gfxPolite;
    bool targetFloaty;
    bool aiBaseFloaty;
    bool teamBaseFloaty;
    bool sunFloaty;
    bool wormholeFloaty;
    bool slaveFloaty;
    bool droneFloaty;
    bool damagePopup;
    bool critPopup;
    bool scoopPopup;
    bool creditsPopup;
    bool slaveCreditsPopup;
    bool slaveDamagePopup;
    bool baseDamagePopup;
    bool droneDamagePopup;
    bool painPopup;
    bool tradePopup;
    bool panRadar;
    bool missionTracker;
    bool timestamps;
    bool mouseZoomToggle;
    int32_t volume;
    int32_t bgVolume;
    int32_t fxVolume;
    int32_t uiVolume;
    int32_t tutVolume;
    int32_t speed;
    int32_t chatShade;
    int32_t tutorial;
    int32_t mouseSelectionMode;
    int32_t fontBaseSize;

private:
    void Emit(std::string_view name, const std::wstring& text);
    void EmitCheck(std::string_view name, bool value);
    void EmitNumber(std::string_view name, int64_t value);
    // A category volume: the member and the setting take the number, the sound its level.
    void SetCategoryLevel(int32_t category, int32_t& member, void (Config::*setter)(int32_t), Text value);
    void SetFloaty(bool& member, int32_t kind, Text value);
    void CopySettings(const ClientSettings& settings);

    OptionsHost& host_;
    qvgui::WindowKit kit_;
};

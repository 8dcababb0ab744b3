/*
 * Keeps the player's guide list fresh and shows the selected guide. The main loop's step sends
 * requests on a schedule, and the answer enters through SetGuides, which replaces the list,
 * corrects the selection, sends new rows to the table and decides whether the list counts as news.
 * The selected key ties table and detail view together: a table choice or a vanished guide changes
 * it, and ShowGuide then emits the texts, pictures and flags. The news mark drives the blinking
 * until the window is shown.
 */
#include "logic/character/content_guide_manager.h"

#include "core/wide_text_rules.h"
#include "core/wiki_address.h"
#include "game/game_status.h"
#include "game/player_experience.h"
#include "net/client_messages/character_messages.h"
#include "net/http/open_url.h"
#include "net/server_globals.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"

#include <glog/logging.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <utility>

namespace
{

#define CONTENT_GUIDE_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(ContentGuideRevealed, &ContentGuideManager::ContentGuideRevealed)                                   \
    SLOT(OnContentGuideTableSelect, &ContentGuideManager::OnContentGuideTableSelect)                         \
    SLOT(OnWikiButton, &ContentGuideManager::OnWikiButton)
QVGUI_SLOT_TABLE(kContentGuideSlots, CONTENT_GUIDE_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The Emit calls below use exactly these spellings, each with the call that fits its kind:
// EmitText, EmitFlag or EmitEvent. The table's rows are not listed, as the constructor adds their
// signal to the registry directly.
constexpr qvgui::BoundValueName kContentGuideValues[] = {
    {"static_display_text", Text},
    {"static_recommendedlevels_text", Text},
    {"static_centerguide_image", Text},
    {"static_leftguide_image", Text},
    {"static_rightguide_image", Text},
    {"wiki_button_visible", Flag},
    {"enable_button_active", Event},
    {"disable_button_active", Event},
    {"bottomBar_button_visible", Flag},
    {"static_singleguide_visibile", Flag},
    {"static_doubleguide_visibile", Flag},
};

constexpr qvgui::WindowDeclaration kContentGuideWindow{ContentGuideManager::kName, kContentGuideSlots,
                                                       kContentGuideValues};

constexpr const wchar_t* kChooseGuideText = L"Select a guide on the left to view it's contents. I'll periodically "
                                            L"find new guides for you as they become relevant.";
constexpr const wchar_t* kNoGuidesText = L"Somehow, it looks like I don't have any guides for you! Go out and "
                                         L"explore the universe! I'll try to find more guides for you as they "
                                         L"become relevant.";

qvgui::QVGUITableCell Cell(const std::wstring& text, int32_t sortValue)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(0xffffffff);
    cell.sortValue = sortValue;
    return cell;
}

// The name must not be empty, since front() needs a character; GuidePicture checks that first.
// Refused are a leading slash or backslash, a colon anywhere, a ".." part and control characters.
bool InsideDataFolder(const std::string& name)
{
    if (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Compares whole parts between separators: "a/../b.png" fails at its second part, while
    // "a..b.png" is a single part and passes. With <=, a name ending in a separator yields one
    // last empty part, which substr allows at the very end.
    while (start <= name.size())
    {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const char character : name)
        if (static_cast<unsigned char>(character) < 0x20)
            return false;
    return true;
}

} // namespace

const qvgui::WindowDeclaration& ContentGuideManager::Window()
{
    return kContentGuideWindow;
}

ContentGuideManager::ContentGuideManager(qvgui::BindingRegistry& registry)
    : registry_(registry), kit_(registry, kContentGuideWindow, this)
{
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
}

// The registry was given the address of table_, so the signal has to be removed before the member
// is destroyed. The logic manager may already be gone at this point, hence the null check.
ContentGuideManager::~ContentGuideManager()
{
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// An empty name gives the default picture silently, a refused one also logs a warning.
// "agents/a.png" becomes "UI/Images/agents/a.png".
std::string ContentGuideManager::GuidePicture(const std::string& name)
{
    if (name.empty())
        return kDefaultPicture;
    if (!InsideDataFolder(name))
    {
        LOG(WARNING) << "Guide picture \"" << name << "\" is not a name inside the data folder; showing "
                     << kDefaultPicture;
        return kDefaultPicture;
    }
    return "UI/Images/" + name;
}

// Every request passes through here, so one made by opening the window also postpones the
// scheduled ones.
void ContentGuideManager::Request(int64_t now)
{
    CSMrequestGuides().Send();
    lastRequestTime_ = now;
}

void ContentGuideManager::RequestGuides()
{
    if (LoginState.load() != kLoginStateInGame)
        return;
    // The comparisons are strict. After a request at second 1000, a missing list is asked for
    // again at 1061, and a list already received is refreshed at 2201, or from 1061 on if skill
    // points or experience differ from the stored values.
    if (!guidesReceived_ && CalendarSeconds() > lastRequestTime_ + kRetrySeconds)
        Request(CalendarSeconds());
    else if (CalendarSeconds() > lastRequestTime_ + kRefreshSeconds)
        Request(CalendarSeconds());
    else if (CalendarSeconds() > lastRequestTime_ + kRetrySeconds &&
             (PlayerSkillPoints != lastSkillPoints_ || PlayerExperienceToGo != lastExperience_))
    {
        // The stored values change only in this branch, so progress made during the 60 seconds'
        // wait is still noticed when the wait is over.
        lastSkillPoints_ = PlayerSkillPoints;
        lastExperience_ = PlayerExperienceToGo;
        Request(CalendarSeconds());
    }

    const int64_t now = CalendarSeconds();
    // The loop passes many times a second, but the event goes out once per calendar second. With
    // news, second 100 enables the button and 101 disables it; without news each second disables
    // it.
    if (now != lastBlinkSecond_)
    {
        lastBlinkSecond_ = now;
        kit_.EmitEvent(newGuides_ && now % 2 == 0 ? "enable_button_active" : "disable_button_active");
    }
    kit_.EmitFlag("bottomBar_button_visible", (ServerFeaturesHigh.load() & kGuideButtonFeature) != 0);
}

void ContentGuideManager::ResetToLogin()
{
    newGuides_ = false;
    guideSignature_.clear();
    guidesReceived_ = false;
    guides_.clear();
    lastRequestTime_ = 0;
}

// Unlike ResetToLogin, this keeps the signature and the last request time: a different list
// afterwards counts as news, and the next scheduled request still waits its 60 seconds.
void ContentGuideManager::ResetGameStatus()
{
    guidesReceived_ = false;
    guides_.clear();
}

void ContentGuideManager::SetGuides(std::map<int32_t, ContentGuide> guides)
{
    guides_ = std::move(guides);
    guidesReceived_ = true;
    // Key 0 is only a first try. With keys 0 and 1 the row of 0 is marked; with keys 3 and 5 no
    // row matches, and RefreshGuideTable puts the selection back to -1. This has to come before
    // the refresh, which marks the rows by the selected key.
    if (selectedKey_ < 0 && !guides_.empty())
        selectedKey_ = 0;
    else if (guides_.empty() && selectedKey_ >= 0)
        selectedKey_ = -1;
    RefreshGuideTable();

    // The map runs in key order, so equal content gives an equal string. Only titles and texts
    // count: a change of pictures, levels or wiki page alone is not news.
    std::string signature;
    for (const auto& [key, guide] : guides_)
        signature += guide.title + guide.text;
    if (signature != guideSignature_)
    {
        // The first list after a start or a return to the login screen is not news.
        if (!guideSignature_.empty())
            newGuides_ = true;
        guideSignature_ = std::move(signature);
    }
}

void ContentGuideManager::RefreshGuideTable()
{
    qvgui::QVGUITable::RowList rows;
    bool selectedFound = false;
    int32_t number = 0;
    for (const auto& [key, guide] : guides_)
    {
        qvgui::QVGUITable::Row row(2);
        // The key travels as decimal text, the form that OnContentGuideTableSelect parses.
        row.userData = irr::core::stringw(std::to_wstring(key).c_str());
        row.selected = key == selectedKey_;
        selectedFound = selectedFound || row.selected;
        // The blank first cell carries 0, 1, 2 and so on as its sort value, which records the
        // order of the keys.
        row.addCell(Cell(L"", number++));
        // Server text shown as it is, never as a format.
        row.addCell(Cell(WidenBytes(guide.title), -1));
        rows.push_back(std::move(row));
    }
    // The selected guide is not in the new list. The key is cleared first, so that ShowGuide takes
    // its path without a guide.
    if (!selectedFound && selectedKey_ != -1)
    {
        selectedKey_ = -1;
        ShowGuide();
    }
    // The receivers get a reference to this local list, valid only during the emit.
    table_.emit(rows);
}

// The pointer leads into the map and holds only until the list is replaced or cleared.
const ContentGuide* ContentGuideManager::SelectedGuide() const
{
    const auto found = guides_.find(selectedKey_);
    return found != guides_.end() ? &found->second : nullptr;
}

void ContentGuideManager::ShowGuide()
{
    const ContentGuide* guide = SelectedGuide();
    if (guide == nullptr)
    {
        kit_.EmitFlag("static_doubleguide_visibile", false);
        kit_.EmitFlag("static_singleguide_visibile", true);
        kit_.EmitText("static_leftguide_image", WidenBytes(kDefaultPicture).c_str());
        kit_.EmitText("static_recommendedlevels_text", L"");
        kit_.EmitText("static_display_text", guides_.empty() ? kNoGuidesText : kChooseGuideText);
        return;
    }
    kit_.EmitText("static_display_text", WidenBytes(guide->text).c_str());
    std::wstring levels;
    // A negative bound means no recommendation. Levels 5 and 10 give "Recommended for levels: 5
    // through 10"; otherwise the empty text is still emitted, to wipe the previous guide's line.
    if (guide->minLevel >= 0 && guide->maxLevel >= 0)
        levels = L"Recommended for levels: " + std::to_wstring(guide->minLevel) + L" through " +
                 std::to_wstring(guide->maxLevel);
    kit_.EmitText("static_recommendedlevels_text", levels.c_str());
    const std::wstring first = WidenBytes(GuidePicture(guide->image));
    // A second picture selects the double layout. Both flags are sent each time, always opposite,
    // so the layout of the guide shown before is switched off.
    if (!guide->secondImage.empty())
    {
        kit_.EmitFlag("static_doubleguide_visibile", true);
        kit_.EmitFlag("static_singleguide_visibile", false);
        kit_.EmitText("static_leftguide_image", first.c_str());
        kit_.EmitText("static_rightguide_image", WidenBytes(GuidePicture(guide->secondImage)).c_str());
    }
    else
    {
        kit_.EmitFlag("static_doubleguide_visibile", false);
        kit_.EmitFlag("static_singleguide_visibile", true);
        kit_.EmitText("static_centerguide_image", first.c_str());
    }
    kit_.EmitFlag("wiki_button_visible", !guide->wikiPage.empty());
}

// Asks at once, whatever the schedule says, and shows the guide from the list already held; the
// answer arrives later through SetGuides.
void ContentGuideManager::ContentGuideRevealed()
{
    newGuides_ = false;
    Request(CalendarSeconds());
    ShowGuide();
}

// Text without a leading number reads as 0. A key that is not in the list is kept, and ShowGuide
// then shows the text for no selection.
void ContentGuideManager::OnContentGuideTableSelect(const irr::core::stringw& data)
{
    // Read as a long (saturated on overflow), then held to the key's range.
    const long key = std::wcstol(data.c_str(), nullptr, 10);
    selectedKey_ = static_cast<int32_t>(std::clamp<long>(key, INT32_MIN, INT32_MAX));
    ShowGuide();
}

void ContentGuideManager::OnWikiButton()
{
    if (const ContentGuide* guide = SelectedGuide())
        OpenUrl(WikiPageAddress(guide->wikiPage));
}

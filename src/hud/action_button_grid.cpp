/*
 * Turns the button children of a layout into styles and builds the bar's real buttons from them.
 * Loading just records the count and base tag; the first draw posts the first build, and drawing
 * starts once that has run. Later counts take the same main-thread queue into rebuild, whereas new
 * styles apply at once to the buttons present. Item numbers live in one set shared by every grid,
 * so creating and removing buttons must keep that set in step with the tags.
 */
#include "hud/action_button_grid.h"

#include "core/task_pool.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "hud/action_button.h"
#include "hud/action_interface.h"
#include "hud/item_action_interface.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <glog/logging.h>

#include <charconv>
#include <set>

namespace qvgui
{

namespace
{

constexpr const char* kItemTag = "item";
constexpr NamedSlot kGridSlots[] = {slotOf<setElementCountC>(), slotOf<setBaseActionTagC>(),
                                    slotOf<setActionButtonStylesC>()};

// The item numbers that item buttons of every grid hold now.
std::set<int32_t>& UsedItemNumbers()
{
    static std::set<int32_t> used;
    return used;
}

// The set iterates in ascending order, so the first mismatch with the counter is the lowest gap:
// {0, 1, 3} gives 2, and an empty set gives 0.
int32_t LowestFreeItemNumber()
{
    int32_t number = 0;
    for (const int32_t used : UsedItemNumbers())
    {
        if (used != number)
            break;
        ++number;
    }
    return number;
}

// The item number of a tag "item<n>", or -1.
int32_t ItemNumberOf(const irr::core::stringc& tag)
{
    const std::string text = tag.c_str();
    // 4 is the length of kItemTag, so a bare "item" has no number to read.
    if (text.rfind(kItemTag, 0) != 0 || text.size() == 4)
        return -1;
    int32_t number = -1;
    const auto [end, error] = std::from_chars(text.data() + 4, text.data() + text.size(), number);
    // The whole rest must be digits: "item12" gives 12, "item12x" gives -1. Erasing -1 from the
    // used numbers does nothing, because the numbers handed out start at 0.
    return error == std::errc() && end == text.data() + text.size() ? number : -1;
}

// The task keeps a weak token, so waiting work doesn't prolong the grid's life. The work captures
// the grid as a plain pointer, hence the token test before it runs.
void PostToMainThread(const std::shared_ptr<char>& alive, std::function<void()> work)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    if (!pool)
        return;
    pool->AddMainThreadTask([token = std::weak_ptr<char>(alive), work = std::move(work)]
                            {
                                if (!token.expired())
                                    work();
                            });
}

} // namespace

QVGUIActionButtonGrid::QVGUIActionButtonGrid(IElementEnvironment* environment, IGUIElement* parent,
                                             const irr::core::recti& rectangle)
    : QVGUIElementGrid(kActionButtonGridType, environment, parent, -1, rectangle)
{
    getBindingRegistry().AddSlots(kGridSlots);
}

QVGUIActionButtonGrid::~QVGUIActionButtonGrid()
{
    Alive.reset();
    for (QVGUIAttributes* style : Styles)
        style->drop();
    // Must happen here, while the child buttons still exist and their tags can be read; the base
    // destructor comes later.
    if (BaseActionTag == kItemTag)
        for (QVGUIActionButton* button : buttons())
            UsedItemNumbers().erase(ItemNumberOf(button->getActionTag()));
}

std::vector<QVGUIActionButton*> QVGUIActionButtonGrid::buttons() const
{
    std::vector<QVGUIActionButton*> found;
    // Other kinds of children may sit in the grid; the type test is what justifies the
    // static_cast.
    for (u32 i = 0; i < Children.size(); ++i)
        if (static_cast<s32>(Children[i]->getType()) == kActionButtonType)
            found.push_back(static_cast<QVGUIActionButton*>(Children[i]));
    return found;
}

std::optional<u32> QVGUIActionButtonGrid::ParseElementCount(const std::wstring& text)
{
    const std::string narrow(text.begin(), text.end());
    // Signed and wide, so that "-1" and "5000000000" are parsed as they are and then fail the
    // range test instead of wrapping into a valid count.
    long long value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // from_chars stops at the first character it can't use and skips no blanks, so "12a" and " 5"
    // are refused too.
    if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size() || value < 0 ||
        value > kMaxElementCount)
        return std::nullopt;
    return static_cast<u32>(value);
}

void QVGUIActionButtonGrid::setElementCount(const stringw& count)
{
    const std::optional<u32> parsed = ParseElementCount(count.c_str());
    if (!parsed)
    {
        LOG(WARNING) << "The action button grid \"" << IdName.c_str() << "\" refuses the button count \""
                     << irr::core::stringc(count.c_str()).c_str() << "\" (a whole number from 0 to "
                     << kMaxElementCount << ").";
        return;
    }
    // ElementCount changes inside the task, together with the buttons; until then getElementCount
    // still gives the old count.
    PostToMainThread(Alive,
                     [this, number = *parsed]
                     {
                         ElementCount = number;
                         rebuild();
                     });
}

void QVGUIActionButtonGrid::setActionButtonStyles(const stringw& styles)
{
    std::vector<u32> indices;
    const std::wstring text = styles.c_str();
    std::size_t start = 0;
    while (true)
    {
        const std::size_t bar = text.find(L'|', start);
        const std::wstring item = text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        const std::string narrow(item.begin(), item.end());
        // from_chars leaves the value untouched when it fails, so an empty or non-numeric item
        // stays 0: "1||2" yields 1, 0, 2.
        unsigned long value = 0;
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
        indices.push_back(static_cast<u32>(value));
        if (bar == std::wstring::npos)
            break;
        start = bar + 1;
    }
    const std::vector<QVGUIActionButton*> current = buttons();
    // A style changes the looks only: each button keeps the tag that binds it.
    auto applyStyle = [this](QVGUIActionButton* button, std::size_t style)
    {
        // A copy, not a reference: getActionTag refers to the button's own member, which loading
        // the style may overwrite.
        const irr::core::stringc tag = button->getActionTag();
        button->deserializeAttributes(Styles[style]);
        button->setActionTag(tag);
    };
    for (std::size_t i = 0; i < current.size(); ++i)
    {
        // With two styles and three buttons, "1|5" gives the first button style 1, leaves the
        // second alone and gives the third style 0.
        if (i < indices.size())
        {
            if (indices[i] < Styles.size())
                applyStyle(current[i], indices[i]);
        }
        else if (!Styles.empty())
        {
            applyStyle(current[i], 0);
        }
    }
}

void QVGUIActionButtonGrid::draw()
{
    if (!FirstBuildQueued)
    {
        // Set when the build is queued, not when it is done, so frames drawn in between don't
        // queue it again.
        FirstBuildQueued = true;
        PostToMainThread(Alive, [this] { firstBuild(); });
    }
    if (FirstBuildDone)
        QVGUIElementGrid::draw();
}

void QVGUIActionButtonGrid::firstBuild()
{
    if (FirstBuildDone)
        return;
    // Two passes are needed: the one with count 0 captures the styles and removes all templates,
    // the second creates the buttons. With two templates and a count of 5, a single pass would
    // keep the templates, with their layout tags, as the first two buttons.
    const u32 wanted = ElementCount;
    ElementCount = 0;
    rebuild();
    ElementCount = wanted;
    rebuild();
    FirstBuildDone = true;
}

void QVGUIActionButtonGrid::rebuild()
{
    std::vector<QVGUIActionButton*> current = buttons();
    // Captured once, in child order, so a style's number is its template's position. Later
    // rebuilds reuse the styles, as the templates are gone by then.
    if (Styles.empty())
    {
        irr::video::IVideoDriver* driver = Services->getEngineEnvironment()->getVideoDriver();
        for (QVGUIActionButton* button : current)
        {
            auto* style = new QVGUIAttributes(driver);
            button->serializeAttributes(style);
            Styles.push_back(style);
        }
    }
    // Removing from the end leaves the remaining buttons with their positions and tags.
    while (ElementCount < current.size())
    {
        removeButton(current.back());
        current.pop_back();
    }
    // Numbering goes on after the buttons kept: growing from 3 to 5 creates positions 3 and 4.
    // Without a style nothing is created.
    for (u32 n = static_cast<u32>(current.size()); n < ElementCount && !Styles.empty(); ++n)
        createButton(n);
}

void QVGUIActionButtonGrid::removeButton(QVGUIActionButton* button)
{
    // The number is read from the tag before remove, which may destroy the button.
    if (BaseActionTag == kItemTag)
        UsedItemNumbers().erase(ItemNumberOf(button->getActionTag()));
    // The button's destructor removes its tag's registry entry.
    button->remove();
}

void QVGUIActionButtonGrid::createButton(u32 position)
{
    auto* button = new QVGUIActionButton(Services, this, irr::core::recti(0, 0, 0, 0));
    // The parent took its own reference in the constructor, so the button outlives this drop and
    // belongs to the grid alone.
    button->drop();
    // Loaded before the tag is set, so that a tag carried by the style can't replace the new one.
    button->deserializeAttributes(Styles[0]);
    if (BaseActionTag == kItemTag)
    {
        const int32_t number = LowestFreeItemNumber();
        UsedItemNumbers().insert(number);
        const std::string tag = kItemTag + std::to_string(number);
        button->setActionTag(tag.c_str());
        // The registry takes over the reference from new, so no drop follows here.
        ActionRegistry::Get().Set(tag, new ItemActionInterface(number));
        return;
    }
    // Position tags are not unique across grids: two grids with the same base tag share their
    // interfaces. No interface is registered here.
    button->setActionTag((std::string(BaseActionTag.c_str()) + std::to_string(position)).c_str());
}

void QVGUIActionButtonGrid::serializeAttributes(irr::io::IAttributes* out,
                                                irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElementGrid::serializeAttributes(out, options);
    out->addInt("ElementCount", static_cast<s32>(ElementCount));
    out->addString("BaseActionTag", BaseActionTag.c_str());
}

void QVGUIActionButtonGrid::deserializeAttributes(irr::io::IAttributes* in,
                                                  irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElementGrid::deserializeAttributes(in, options);
    // Loading sets the count at once: the first build uses it.
    const std::optional<u32> count =
        ParseElementCount(std::to_wstring(in->existsAttribute("ElementCount") ? in->getAttributeAsInt("ElementCount") : 0));
    // A missing count reads as 0 and passes; -1 or 101 fails and leaves the former count.
    if (count)
        ElementCount = *count;
    else
        LOG(WARNING) << "The action button grid \"" << IdName.c_str() << "\" keeps its button count: the layout's is out of range.";
    BaseActionTag = in->existsAttribute("BaseActionTag") ? in->getAttributeAsString("BaseActionTag") : irr::core::stringc();
}

} // namespace qvgui

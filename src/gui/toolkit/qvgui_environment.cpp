/*
 * Runs a tree of toolkit elements under its own root, on top of an engine GUI environment. Events
 * enter through postEventFromUser and go to the QVGUIInput object, which also answers for focus,
 * hover and the tooltip; some of those that reach the root pass on to the user's receiver. drawAll
 * draws the visible tree on each call, while drawAllWhileLoading draws an element once per loading
 * run. Fonts, skins, factories and plain engine widgets come from the engine environment, and the
 * custom add methods build toolkit widgets here. The root must exist before the input object and
 * outlive it.
 */
#include "gui/toolkit/qvgui_environment.h"

#include "gui/widgets/qvgui_edit_box.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_static_text.h"

#include "core/process_values.h"
#include "core/profiler.h"
#include "gui/toolkit/profiled_step.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/toolkit/qvgui_element_slots.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_modal_screen.h"
#include "gui/widgets/qvgui_window.h"
#include "gui/widgets/qvgui_animators.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/lists/qvgui_combo_box.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/panes/qvgui_tooltip.h"
#include "gui/widgets/qvgui_table.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"

#include <ICursorControl.h>
#include <IGUIElementFactory.h>
#include <IGUIFontBitmap.h>
#include <IGUISkin.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <string>

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace
{

// The screen as a rectangle from the origin, so its lower right corner equals the screen size.
// Without an engine or a driver it is empty, which lets the root be built before there is anything
// to draw on.
recti ScreenOf(irr::gui::IGUIEnvironment* engine)
{
    irr::video::IVideoDriver* driver = engine ? engine->getVideoDriver() : nullptr;
    if (!driver)
        return recti(0, 0, 0, 0);
    const irr::core::dimension2du size = driver->getScreenSize();
    return recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

// Maps one character to its stored form. BankKey and the lookup in getToolkitSpriteBank both go
// through here, so a change to the rule reaches stored and requested names alike; "Gui\Icons" and
// "gui/icons" name the same bank.
irr::c8 BankKeyChar(irr::c8 c)
{
    if (c == '\\')
        return '/';
    return static_cast<irr::c8>(irr::core::locale_lower(static_cast<u32>(c)));
}

// A bank's name as stored: forward slashes, lower case.
irr::io::path BankKey(irr::io::path name)
{
    // The name came by value, so the caller's string keeps its spelling.
    for (u32 i = 0; i < name.size(); ++i)
        name[i] = BankKeyChar(name[i]);
    return name;
}

// Every element below and including the start, each before its children.
template <typename Visit> void DepthFirst(IGUIElement* element, const Visit& visit)
{
    // The visit comes before the child list is read, so children that it adds to this element are
    // visited too. The list is then read live by index: a visitor that removes an element from its
    // parent would make the loop pass over the next sibling.
    visit(element);
    const auto& children = element->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        DepthFirst(children[i], visit);
}

// One element's own drawing, marked with its type name when the profiler runs.
void DrawElement(IGUIElement* element, bool profiled)
{
    // The usual path leaves before the label is built, so a frame without the profiler makes no
    // string per element.
    if (!profiled)
    {
        element->draw();
        return;
    }
    // The opening and the closing mark need the same text, so it is built once, before the
    // drawing.
    const std::string label = std::string("(RenderGui)->") + element->getTypeName();
    profiler::Mark(label, true);
    element->draw();
    profiler::Mark(label, false);
}

} // namespace

// The root has no parent and id 0. It is built inside the environment's constructor, before the
// input object exists, so nothing here may call a method that needs Input.
QVGUIRootElement::QVGUIRootElement(QVGUIEnvironment* environment, const recti& screen)
    : QVGUIElement(QVGUIEnvironment::kRootType, environment, nullptr, 0, screen), Owner(environment)
{
    // Sets the pointer inherited from the engine's element class to this environment, whatever the
    // base constructor left in it.
    Environment = environment;
    // Tab navigation looks upwards for the nearest enclosing tab group; as a group itself, the
    // root ends that search for elements that lie in no other.
    setTabGroup(true);
}

// Events that no element below has handled arrive here. takesRootEvent has to be asked first,
// because onRootEvent uses the receiver without testing it; what it declines gets the ordinary
// element handling.
bool QVGUIRootElement::OnEvent(const irr::SEvent& event)
{
    if (Owner->takesRootEvent(event))
        return Owner->onRootEvent(event);
    return QVGUIElement::OnEvent(event);
}

// Takes events from outside and posts them to the environment. A key event is first shown to the
// input object together with the cursor position, and if that swallows it, it counts as handled
// and no element sees it. Without a device or a cursor control this test is left out and the key
// is posted like any other event.
bool QVGUIEnvironmentEventForwarder::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_KEY_INPUT_EVENT)
    {
        irr::IrrlichtDevice* device = Environment->getDevice();
        irr::gui::ICursorControl* cursor = device ? device->getCursorControl() : nullptr;
        if (cursor && Environment->getInput().swallowsControlKey(event, cursor->getPosition()))
            return true;
    }
    // Posting a copy keeps the event unchanged through the whole dispatch, even if a handler
    // causes the caller's event to be overwritten.
    const irr::SEvent copy = event;
    return Environment->postEventFromUser(copy);
}

// Both pointers may be null; each one given is grabbed here and dropped in the destructor. The
// order matters after that: the input object is handed the root, so the root is made first. Until
// Input is set, the methods that use it untested must not be called.
QVGUIEnvironment::QVGUIEnvironment(irr::IrrlichtDevice* device, irr::gui::IGUIEnvironment* engineEnvironment)
    : Device(device), EngineEnvironment(engineEnvironment)
{
    if (Device)
        Device->grab();
    if (EngineEnvironment)
        EngineEnvironment->grab();
    // The reference from this creation belongs to the environment, and the destructor gives it
    // back.
    Root = new QVGUIRootElement(this, ScreenOf(EngineEnvironment));
    Input = std::make_unique<QVGUIInput>(Root, static_cast<IInputHost&>(*this));
    // The element slots, the column ordering slot and the choice widget slots all go into the one
    // registry that getBindingRegistry's callers share.
    registerElementSlots(Registry);
    constexpr NamedSlot kWidgetSlots[] = {slotOf<setColumnOrderingTypeC>()};
    Registry.AddSlots(kWidgetSlots);
    registerChoiceWidgetSlots(Registry);
    // The shared tooltip, under the root; a client may put another in its place.
    ToolTipFactory = [](QVGUIEnvironment& environment) -> IQVGUITooltip*
    { return new QVGUITooltip(&environment, environment.getRootGUIElement(), irr::core::recti()); };
}

// Takes things down in the reverse of their dependence: first what refers to elements, then the
// elements, then the input object, the root, and last the engine environment and the device.
// Moving the root or the engine up would leave later steps calling into something already gone.
QVGUIEnvironment::~QVGUIEnvironment()
{
    Input->clearDragImage();
    Input->releaseFocusAndHover();
    // Gives back the creation reference that addEmptyToolkitSpriteBank kept. A bank that someone
    // else has grabbed lives on.
    for (NamedBank& entry : SpriteBanks)
        entry.bank->drop();
    SpriteBanks.clear();
    clearElementDefaults();
    // The map holds a reference to each creator, so each is dropped before its entry goes.
    for (auto& entry : AnimatorCreators)
        entry.second->drop();
    AnimatorCreators.clear();
    // The tree goes while the environment still answers its elements.
    clear();
    // The pointer is null from here on, so forgetHovered and forgetElement do nothing if the
    // root's own destruction calls them.
    Input.reset();
    Root->drop();
    Root = nullptr;
    // The remembered casts hold references to skins, which are given up while the engine
    // environment is still held.
    for (ToolkitSkinCast& cast : ToolkitSkins)
        cast = {};
    if (EngineEnvironment)
        EngineEnvironment->drop();
    if (Device)
        Device->drop();
}

// Decides whether an event at the root belongs to the user's receiver. Mouse and key events do
// not, and neither does a GUI event that the root itself raised. A click reported by a button
// does, since its caller is the button, and so do the other event types, such as log and user
// events. Without a receiver the answer is false for everything.
bool QVGUIEnvironment::takesRootEvent(const irr::SEvent& event) const
{
    if (!UserReceiver || event.EventType == irr::EET_MOUSE_INPUT_EVENT ||
        event.EventType == irr::EET_KEY_INPUT_EVENT)
        return false;
    return !(event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.Caller == Root);
}

// Call this only after takesRootEvent has said yes, since the receiver is not tested again. Its
// answer becomes the root's answer on whether the event was handled.
bool QVGUIEnvironment::onRootEvent(const irr::SEvent& event)
{
    return UserReceiver->OnEvent(event);
}

// --- drawing ----------------------------------------------------------------------------------------------

bool QVGUIEnvironment::fitRootToScreen()
{
    // Returns true only when the root changed size, which tells drawAll to lay out the tree again.
    // Comparing one corner is enough because both rectangles start at the origin: going from
    // 1280x720 to 1920x1080 moves the lower right corner.
    const recti screen = ScreenOf(EngineEnvironment);
    // Without a driver the screen rectangle is empty, so the driver is tested first; otherwise the
    // root would shrink to nothing.
    if (!getVideoDriver() || screen.LowerRightCorner == Root->getAbsolutePosition().LowerRightCorner)
        return false;
    Root->setRelativePosition(screen);
    return true;
}

// The element is visible: its callers pass hidden ones over without a call (the labels' scroll bars are
// hidden on nearly every frame).
void QVGUIEnvironment::drawTree(IGUIElement* element, bool profiled)
{
    // The parent draws first, so its children appear on top of it. A hidden child is skipped with
    // all that lies below it, whatever the visibility of those elements.
    DrawElement(element, profiled);
    const auto& children = element->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        if (children[i]->isVisible())
            drawTree(children[i], profiled);
}

// Draws one frame in a fixed order: fit the root to the screen, raise the tooltip, draw the
// visible tree, draw the root itself, then do the work that follows drawing. The numbered profiler
// steps follow that order and lie inside the whole step, which ends with the method.
void QVGUIEnvironment::drawAll()
{
    ProfiledStep whole("(RenderGui)->1");
    {
        // The walk takes a parent before its children, so by the time a child works out its place,
        // the parent already has its new size. This costs a pass over the whole tree, hidden
        // elements included, and is done only after a change of screen size.
        ProfiledStep step("(RenderGui)->1.0");
        // Every element lays itself out again from its percentage rectangle.
        if (fitRootToScreen())
            DepthFirst(Root, [](IGUIElement* element) { element->move(irr::core::position2di(0, 0)); });
    }
    {
        ProfiledStep step("(RenderGui)->1.1");
        // Later children draw over earlier ones, so the tooltip is moved to the end of the root's
        // list before the loop below reads that list.
        if (IQVGUITooltip* tooltip = Input->getToolTip())
            Root->bringToFront(tooltip->getElement());
    }
    {
        ProfiledStep step("(RenderGui)->1.2");
        // Asked once for the whole walk, so each opening mark gets its closing one even if the
        // profiler is switched during the frame.
        const bool profiled = profiler::IsEnabled();
        const auto& children = Root->getChildren();
        for (u32 i = 0; i < children.size(); ++i)
            if (children[i]->isVisible())
                drawTree(children[i], profiled);
    }
    {
        ProfiledStep step("(RenderGui)->1.3");
        Root->draw();
    }
    {
        ProfiledStep step("(RenderGui)->1.4");
        // Without a device the time passed on is 0.
        Root->OnPostRender(Device ? Device->getTimer()->getTime() : 0);
        // Comes after OnPostRender, so an owner that was hidden during this frame loses its
        // tooltip now and not a frame later.
        Input->hideToolTipOfHiddenOwner();
    }
    ProfiledStep("(RenderGui)->1.5");
}

// Draws what has not been drawn yet in this loading run. The children are visited even when the
// element itself was drawn before, so a child added since the last call still appears. Only a real
// drawing uses up budget: with a budget of 2, a new parent and its first new child are drawn and
// the next child has to wait.
void QVGUIEnvironment::drawTreeOnce(IGUIElement* element, bool profiled, u32& budget)
{
    if (budget == 0 || !element->isVisible())
        return;
    // The search is linear, so its cost grows with the number of elements already drawn. The list
    // is used for comparing addresses and holds no references.
    if (std::find(DrawnWhileLoading.begin(), DrawnWhileLoading.end(), element) == DrawnWhileLoading.end())
    {
        DrawElement(element, profiled);
        DrawnWhileLoading.push_back(element);
        --budget;
    }
    const auto& children = element->getChildren();
    for (u32 i = 0; i < children.size() && budget > 0; ++i)
        drawTreeOnce(children[i], profiled, budget);
}

// A call with a progress of 0.01 or less starts a run: it forgets what was drawn, fits the root,
// raises the tooltip and draws nothing. Later calls add the elements that have appeared since, so
// a run must begin with such a low value or elements remembered from the previous one stay
// undrawn.
void QVGUIEnvironment::drawAllWhileLoading(irr::f32 progress)
{
    if (progress <= 0.01f)
    {
        DrawnWhileLoading.clear();
        fitRootToScreen();
        if (IQVGUITooltip* tooltip = Input->getToolTip())
            Root->bringToFront(tooltip->getElement());
        return;
    }
    // Passed down by reference, so the whole walk shares one count and stops everywhere once it
    // reaches 0.
    u32 budget = 9999999;
    const bool profiled = profiler::IsEnabled();
    const auto& children = Root->getChildren();
    for (u32 i = 0; i < children.size() && budget > 0; ++i)
        drawTreeOnce(children[i], profiled, budget);
    // The root is not entered in the list, so unlike its descendants it draws on every call after
    // the first step.
    Root->draw();
    Root->OnPostRender(Device ? Device->getTimer()->getTime() : 0);
}

// --- focus, hover, input ----------------------------------------------------------------------------------

bool QVGUIEnvironment::setFocus(IGUIElement* element)
{
    // Focus is kept in the input object alone. This method and its neighbours forward to it
    // untested, so they may be called only between the end of the constructor and the release of
    // Input in the destructor.
    return Input->setFocus(element);
}

IGUIElement* QVGUIEnvironment::getFocus() const
{
    return Input->getFocus();
}

IGUIElement* QVGUIEnvironment::getHovered() const
{
    return Input->getHovered();
}

bool QVGUIEnvironment::removeFocus(IGUIElement* element)
{
    return Input->removeFocus(element);
}

bool QVGUIEnvironment::hasFocus(IGUIElement* element) const
{
    return Input->hasFocus(element);
}

// Clears the hover only if it is this element's, so an element going away does not disturb the
// hover of another. Input is tested because elements can call this while the environment is being
// built or taken down, when it is null.
void QVGUIEnvironment::forgetHovered(IGUIElement* element)
{
    if (Input && Input->getHovered() == element)
        Input->clearHovered();
}

// The same test as in forgetHovered, for the same two moments.
void QVGUIEnvironment::forgetElement(IGUIElement* element)
{
    if (Input)
        Input->forgetElement(element);
}

// The common entry for events, used by the forwarder too. The input object decides which element
// gets the event.
bool QVGUIEnvironment::postEventFromUser(const irr::SEvent& event)
{
    return Input->postEventFromUser(event);
}

// No reference is taken, as an event receiver is not counted; the caller keeps it alive until
// another, or null, is set. With null the root handles its events itself.
void QVGUIEnvironment::setUserEventReceiver(irr::IEventReceiver* receiver)
{
    UserReceiver = receiver;
}

// Empties the tree but keeps the root, so the environment can be filled again. Focus and hover are
// released first, while the elements they point to still exist.
void QVGUIEnvironment::clear()
{
    if (Input)
        Input->releaseFocusAndHover();
    // The list is read afresh each time, because removing one element may take others with it.
    // Starting from the end spares shifting the rest of the list. The loop ends only because
    // remove takes the element out of the root's list.
    while (!Root->getChildren().empty())
        Root->getChildren()[Root->getChildren().size() - 1]->remove();
}

std::uint64_t QVGUIEnvironment::getClockTime()
{
    return static_cast<std::uint64_t>(GameClock);
}

// The same clock as getClockTime, narrowed to the 32 bits that elements and animators work with.
// Times above 4294967295 do not fit, so compare two of these values by their difference.
irr::u32 QVGUIEnvironment::getGameTime()
{
    return static_cast<u32>(GameClock);
}

// Without a gate mouse input is accepted. A gate is asked anew on each call, so its answer may
// change from one event to the next.
bool QVGUIEnvironment::isMouseInputAccepted()
{
    return !MouseGate || MouseGate();
}

// The drag cursor is optional; without one, starting and ending a drag simply leave the cursor
// alone.
void QVGUIEnvironment::beginDragCursor()
{
    if (DragCursor)
        DragCursor->beginDrag(*this);
}

void QVGUIEnvironment::endDragCursor()
{
    if (DragCursor)
        DragCursor->endDrag(*this);
}

// Null when the factory has been emptied, so callers have to be ready for an environment without a
// tooltip.
IQVGUITooltip* QVGUIEnvironment::createToolTip()
{
    return ToolTipFactory ? ToolTipFactory(*this) : nullptr;
}

// Copies the input object's record, so the result stays valid when the trail moves on. The age is
// passed on unchecked and must be below getMouseTrailSize(). The time is narrowed just as in
// getGameTime, which keeps the two comparable.
MouseTrailEntry QVGUIEnvironment::getMouseTrailEntry(u32 age)
{
    const QVGUIInput::TrailRecord& record = Input->getMouseTrailRecord(age);
    MouseTrailEntry entry;
    entry.position = irr::core::position2di(record.x, record.y);
    entry.time = static_cast<u32>(record.time);
    return entry;
}

// Reads the texts, image and position from the element, which must not be null. The body goes as a
// pointer that is set even when the text is empty; the reference keeps that text alive for the
// call.
void QVGUIEnvironment::updateToolTip(QVGUIElement* element)
{
    const irr::core::stringw& body = element->getToolTipBodyText();
    Input->updateToolTip(element, element->getToolTipText(), &body, element->getToolTipImage(),
                         element->getToolTipPosition().X, element->getToolTipPosition().Y);
}

void QVGUIEnvironment::showToolTip(QVGUIElement* element, const irr::core::stringw& text,
                                   const irr::core::stringw& body, irr::video::ITexture* image,
                                   const recti& anchor, s32 flags, const irr::core::position2di& position)
{
    // The flags shrink to yes or no here: 1 and 4 have the same effect, and only 0 differs.
    Input->showToolTip(element, text, &body, image, anchor, flags != 0, position.X, position.Y);
}

QVGUIElement* QVGUIEnvironment::getToolTipOwner()
{
    return asToolkitElement(Input->getToolTipOwner());
}

// --- skins, sprite banks, factories -----------------------------------------------------------------------

irr::gui::IGUISkin* QVGUIEnvironment::getSkinOfType(s32 type) const
{
    // Only an image skin is ever unwrapped. If the current skin is of another kind, it is returned
    // for every type asked, so the result need not be of that type; it is null when no skin is
    // set.
    irr::gui::IGUISkin* skin = getSkin();
    // The type asked for is tested first: it spares the skin's virtual call on every draw.
    if (type != kImageSkinType && skin && static_cast<s32>(skin->getType()) == kImageSkinType)
        if (auto* imageSkin = dynamic_cast<CImageGUISkin*>(skin))
            return imageSkin->getFallback();
    return skin;
}

// Remembers the result of the dynamic cast, as this is asked while drawing. Two places are enough:
// getSkinOfType gives one answer for the image type and one for all others. The cast is repeated
// only when the skin pointer differs from the remembered one.
IQVGUISkin* QVGUIEnvironment::getToolkitSkinOfType(s32 type) const
{
    irr::gui::IGUISkin* skin = getSkinOfType(type);
    ToolkitSkinCast& cast = ToolkitSkins[type == kImageSkinType ? 0 : 1];
    if (skin != cast.skin.get())
    {
        // The reference held here keeps the old skin alive, so a new skin cannot turn up at the
        // same address and be taken for it.
        cast.skin = EngineRef<irr::gui::IGUISkin>::grabbing(skin);
        cast.toolkit = dynamic_cast<IQVGUISkin*>(skin);
    }
    return cast.toolkit;
}

// Hands over the raw characters, so both overloads compare names in the same way and no second
// path is made.
QVGUISpriteBank* QVGUIEnvironment::getToolkitSpriteBank(const irr::io::path& name)
{
    return getToolkitSpriteBank(name.c_str());
}

// Returns null for an unknown name and never creates a bank. The name must not be null, as its
// characters are read at once. The bank stays the environment's, so a caller that keeps it beyond
// that needs its own reference.
QVGUISpriteBank* QVGUIEnvironment::getToolkitSpriteBank(const irr::c8* name)
{
    // Compared as BankKey would make it, without building the key: widgets ask each frame.
    auto isKeyOf = [name](const irr::io::path& key)
    {
        // The length is tested before the character, so a name longer than the key stops in time.
        // The last test catches the opposite case: "gui" agrees with the first three characters of
        // "gui/icons", but 3 is not 9, so it is no match.
        u32 i = 0;
        for (; name[i] != 0; ++i)
            if (i >= key.size() || key[i] != BankKeyChar(name[i]))
                return false;
        return i == key.size();
    };
    for (const NamedBank& entry : SpriteBanks)
        if (isKeyOf(entry.name))
            return entry.bank;
    return nullptr;
}

// Asking twice for a name gives the same bank, also when case or slashes differ. A new bank's
// creation reference stays in SpriteBanks until the destructor, so the caller must not drop it.
QVGUISpriteBank* QVGUIEnvironment::addEmptyToolkitSpriteBank(const irr::io::path& name)
{
    if (QVGUISpriteBank* bank = getToolkitSpriteBank(name))
        return bank;
    auto* bank = new QVGUISpriteBank(EngineEnvironment, getVideoDriver());
    SpriteBanks.push_back({BankKey(name), bank});
    return bank;
}

// Factories are asked in the order of their registration, and the first that knows the type wins.
const irr::c8* QVGUIEnvironment::getElementTypeName(s32 type)
{
    for (u32 i = 0; i < getRegisteredGUIElementFactoryCount(); ++i)
        if (const irr::c8* name = getGUIElementFactory(i)->getCreateableGUIElementTypeName(
                static_cast<irr::gui::EGUI_ELEMENT_TYPE>(type)))
            return name;
    return nullptr;
}

// The parent is settled before the loop, so a null parent means this environment's root for every
// factory. The first factory to build the element ends the search; null means that none knows the
// name.
IGUIElement* QVGUIEnvironment::addGUIElement(const irr::c8* elementName, IGUIElement* parent)
{
    parent = withRoot(parent);
    for (u32 i = 0; i < getRegisteredGUIElementFactoryCount(); ++i)
        if (IGUIElement* element = getGUIElementFactory(i)->addGUIElement(elementName, parent))
            return element;
    return nullptr;
}

// Puts this environment's root in the place of a null parent. The engine's environment would use
// its own root instead, and drawAll, which walks only this tree, would never draw the element.
IGUIElement* QVGUIEnvironment::withRoot(IGUIElement* parent)
{
    return parent ? parent : Root;
}

IGUIElement* QVGUIEnvironment::getRootGUIElement()
{
    return Root;
}

void QVGUIEnvironment::serializeAttributes(irr::io::IAttributes* out,
                                           irr::io::SAttributeReadWriteOptions* options) const
{
    // The qualified name bypasses virtual dispatch, so the engine's basic element attributes are
    // written and no override runs.
    Root->IGUIElement::serializeAttributes(out, options);
}

void QVGUIEnvironment::deserializeAttributes(irr::io::IAttributes* in,
                                             irr::io::SAttributeReadWriteOptions* options)
{
    Root->IGUIElement::deserializeAttributes(in, options);
    // The attributes just read may hold the rectangle of another screen size, so the root is
    // fitted to the present screen afterwards.
    Root->setRelativePosition(ScreenOf(EngineEnvironment));
}

// --- forwarded to the engine's environment ----------------------------------------------------------------

irr::video::IVideoDriver* QVGUIEnvironment::getVideoDriver() const
{
    // This getter and the next three answer null without an engine environment. The forwarding
    // methods that do not test for it need one to be present.
    return EngineEnvironment ? EngineEnvironment->getVideoDriver() : nullptr;
}

irr::io::IFileSystem* QVGUIEnvironment::getFileSystem() const
{
    return EngineEnvironment ? EngineEnvironment->getFileSystem() : nullptr;
}

irr::IOSOperator* QVGUIEnvironment::getOSOperator() const
{
    return EngineEnvironment ? EngineEnvironment->getOSOperator() : nullptr;
}

irr::gui::IGUISkin* QVGUIEnvironment::getSkin() const
{
    return EngineEnvironment ? EngineEnvironment->getSkin() : nullptr;
}

// Needs an engine environment. Emptying the casts is harmless to later callers, because
// getToolkitSkinOfType fills them again on its next call.
void QVGUIEnvironment::setSkin(irr::gui::IGUISkin* skin)
{
    EngineEnvironment->setSkin(skin);
    // The skin given up goes now, as it would without the remembered casts.
    for (ToolkitSkinCast& cast : ToolkitSkins)
        cast = {};
}

irr::gui::IGUISkin* QVGUIEnvironment::createSkin(irr::gui::EGUI_SKIN_TYPE type)
{
    return EngineEnvironment->createSkin(type);
}

irr::gui::IGUIImageList* QVGUIEnvironment::createImageList(irr::video::ITexture* texture,
                                                           irr::core::dimension2d<s32> imageSize,
                                                           bool useAlphaChannel)
{
    return EngineEnvironment->createImageList(texture, imageSize, useAlphaChannel);
}

irr::gui::IGUIFont* QVGUIEnvironment::getFont(const irr::io::path& filename)
{
    return EngineEnvironment->getFont(filename);
}

irr::gui::IGUIFont* QVGUIEnvironment::addFont(const irr::io::path& name, irr::gui::IGUIFont* font)
{
    return EngineEnvironment->addFont(name, font);
}

void QVGUIEnvironment::removeFont(irr::gui::IGUIFont* font)
{
    EngineEnvironment->removeFont(font);
}

irr::gui::IGUIFont* QVGUIEnvironment::getBuiltInFont() const
{
    return EngineEnvironment->getBuiltInFont();
}

// The engine's banks are kept apart from SpriteBanks: a bank added through addEmptySpriteBank is
// found here and not by getToolkitSpriteBank, and the other way round.
irr::gui::IGUISpriteBank* QVGUIEnvironment::getSpriteBank(const irr::io::path& filename)
{
    return EngineEnvironment->getSpriteBank(filename);
}

irr::gui::IGUISpriteBank* QVGUIEnvironment::addEmptySpriteBank(const irr::io::path& name)
{
    return EngineEnvironment->addEmptySpriteBank(name);
}

// Like the other plain add methods, this has the engine build its own widget, but inside this
// environment's tree. Toolkit widgets come from the custom variants.
irr::gui::IGUIButton* QVGUIEnvironment::addButton(const recti& rectangle, IGUIElement* parent, s32 id,
                                                  const wchar_t* text, const wchar_t* tooltiptext)
{
    return EngineEnvironment->addButton(rectangle, withRoot(parent), id, text, tooltiptext);
}

// Builds a toolkit button under the parent, or under the root when none is given. A null text or
// tooltip leaves the button's own default in place.
IQVGUIButton* QVGUIEnvironment::addCustomButton(const recti& rectangle, IGUIElement* parent, s32 id,
                                                const wchar_t* text, const wchar_t* tooltiptext)
{
    auto* button = new QVGUIButton(this, withRoot(parent), id, false, rectangle);
    if (text)
        button->setText(text);
    if (tooltiptext)
        button->setToolTipText(tooltiptext);
    // The parent took its own reference when the button was built, so giving back the creation
    // reference does not destroy it. The caller gets a borrowed pointer and has to grab it to keep
    // it past its removal. The other custom add methods work the same way.
    button->drop();
    return button;
}

IQVGUIWindow* QVGUIEnvironment::addCustomWindow(const recti& rectangle, bool modal, const wchar_t* text,
                                                s32 flags, IGUIElement* parent, s32 id)
{
    parent = withRoot(parent);
    // For a modal window a screen is put between the parent and the window, so the window becomes
    // the screen's child and not the parent's.
    if (modal)
        parent = addModalScreen(parent);
    auto* window = new QVGUIWindow(this, parent, id, rectangle, flags);
    if (text)
        window->setText(text);
    window->drop();
    // A child built inside the screen is not added through its addChild, which would give it the focus.
    if (modal)
        setFocus(window);
    return window;
}

// Builds a message box centred in its parent, with the size taken from the skin. Without a skin
// there is no size, so nothing is built and null is returned.
QVGUIMessageBox* QVGUIEnvironment::addCustomMessageBox(const wchar_t* caption, const wchar_t* text,
                                                       bool modal, s32 flags, IGUIElement* parent, s32 id,
                                                       irr::video::ITexture* image, s32 windowFlags)
{
    irr::gui::IGUISkin* skin = getSkinOfType(kImageSkinType);
    if (!skin)
        return nullptr;
    parent = withRoot(parent);
    // Measured before a modal screen takes the parent's place, so the box is centred in the parent
    // that was asked for.
    const recti parentRect = parent->getAbsolutePosition();
    const s32 width = skin->getSize(irr::gui::EGDS_MESSAGE_BOX_WIDTH);
    const s32 height = skin->getSize(irr::gui::EGDS_MESSAGE_BOX_HEIGHT);
    // The position is relative to the parent: in one of 800x600, a box of 300x200 starts at (250,
    // 200). A box wider than its parent gets a negative start and sticks out equally on both
    // sides.
    const s32 left = (parentRect.getWidth() - width) / 2;
    const s32 top = (parentRect.getHeight() - height) / 2;
    if (modal)
        parent = addModalScreen(parent);
    auto* box = new QVGUIMessageBox(this, caption, text, flags, parent, id,
                                    recti(left, top, left + width, top + height), image, windowFlags);
    box->setBorderStyle(2);
    box->setMovable(true);
    box->drop();
    return box;
}

irr::gui::IGUIWindow* QVGUIEnvironment::addWindow(const recti& rectangle, bool modal, const wchar_t* text,
                                                  IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addWindow(rectangle, modal, text, withRoot(parent), id);
}

// The screen stays alive through its parent's reference. The result serves as the parent of the
// element that is to be modal.
IGUIElement* QVGUIEnvironment::addModalScreen(IGUIElement* parent)
{
    auto* screen = new QVGUIModalScreen(this, withRoot(parent));
    screen->drop();
    return screen;
}

irr::gui::IGUIWindow* QVGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal,
                                                      s32 flags, IGUIElement* parent, s32 id,
                                                      irr::video::ITexture* image)
{
    return EngineEnvironment->addMessageBox(caption, text, modal, flags, withRoot(parent), id, image);
}

irr::gui::IGUIScrollBar* QVGUIEnvironment::addScrollBar(bool horizontal, const recti& rectangle,
                                                        IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addScrollBar(horizontal, rectangle, withRoot(parent), id);
}

QVGUIScrollBar* QVGUIEnvironment::addCustomScrollBar(bool horizontal, const recti& rectangle,
                                                     IGUIElement* parent, s32 id)
{
    auto* bar = new QVGUIScrollBar(horizontal, this, withRoot(parent), id, false, rectangle);
    bar->drop();
    return bar;
}

QVGUIEditBox* QVGUIEnvironment::addCustomEditBox(const wchar_t* text, const recti& rectangle, bool border,
                                                 bool noBackgroundFill, IGUIElement* parent, s32 id)
{
    // A null text becomes an empty one, so the constructor always gets a valid string.
    auto* box =
        new QVGUIEditBox(text ? text : L"", border, noBackgroundFill, this, withRoot(parent), id, rectangle);
    box->drop();
    return box;
}

QVGUIStaticText* QVGUIEnvironment::addCustomStaticText(const wchar_t* text, const recti& rectangle,
                                                       bool border, bool wordWrap, IGUIElement* parent,
                                                       s32 id, bool fillBackground)
{
    auto* label =
        new QVGUIStaticText(text ? text : L"", border, this, withRoot(parent), id, rectangle, fillBackground);
    // The constructor has no parameter for wrapping, so it is set before the label is handed out.
    label->setWordWrap(wordWrap);
    label->drop();
    return label;
}

QVGUITable* QVGUIEnvironment::addCustomTable(const recti& rectangle, IGUIElement* parent, s32 id,
                                             bool drawBack, bool multiSelection)
{
    auto* table = new QVGUITable(this, withRoot(parent), id, rectangle, drawBack, multiSelection);
    table->drop();
    return table;
}

beta::QVGUIListBox* QVGUIEnvironment::addBetaListBox(const recti& rectangle, IGUIElement* parent, s32 id,
                                                     bool drawBackground, bool drawBorder)
{
    auto* list = new beta::QVGUIListBox(this, withRoot(parent), id, rectangle, drawBackground, drawBorder);
    // The icons can be missing, as listIconBank may return null.
    list->setSpriteBank(listIconBank());
    list->drop();
    return list;
}

QVGUIListBox* QVGUIEnvironment::addCustomListBox(const recti& rectangle, IGUIElement* parent, s32 id,
                                                 bool drawBackground, bool drawBorder)
{
    auto* list =
        new QVGUIListBox(this, withRoot(parent), id, true, drawBackground, drawBorder, false, rectangle);
    list->setSpriteBank(listIconBank());
    list->drop();
    return list;
}

QVGUIComboBox* QVGUIEnvironment::addCustomComboBox(const recti& rectangle, IGUIElement* parent, s32 id)
{
    auto* box = new QVGUIComboBox(this, withRoot(parent), id, rectangle);
    box->drop();
    return box;
}

// Finds the icons for list boxes: the skin's own bank comes first, then the bank of the built-in
// font. The font is fetched only if the skin offers none, and the result is null when neither has
// one.
irr::gui::IGUISpriteBank* QVGUIEnvironment::listIconBank()
{
    irr::gui::IGUISkin* skin = getSkin();
    irr::gui::IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    irr::gui::IGUIFont* builtIn = bank ? nullptr : getBuiltInFont();
    // The type test makes the static cast valid, since only a bitmap font has a sprite bank to
    // give.
    if (!bank && builtIn && builtIn->getType() == irr::gui::EGFT_BITMAP)
        bank = static_cast<irr::gui::IGUIFontBitmap*>(builtIn)->getSpriteBank();
    return bank;
}

// The animator receives the game clock of this moment as its start, so time that passes before it
// is attached to an element counts too. It comes with its creation reference, which the add
// methods give up but this one leaves to the caller.
IQVGUIAnimator* QVGUIEnvironment::createFlyStraightAnimator(const irr::core::position2di& start,
                                                            const irr::core::position2di& end, u32 durationMs,
                                                            bool loop, bool pingPong)
{
    return new QVGUIAnimatorFlyStraight(start, end, durationMs, loop, pingPong, static_cast<u32>(GameClock));
}

IQVGUIAnimator* QVGUIEnvironment::createTintAnimator(const irr::video::SColorf& from,
                                                     const irr::video::SColorf& to, u32 durationMs, bool loop,
                                                     bool pingPong)
{
    // The start time and the reference follow the same rules as for the straight flight.
    return new QVGUIAnimatorTint(from, to, durationMs, loop, pingPong, static_cast<u32>(GameClock));
}

irr::gui::IGUIImage* QVGUIEnvironment::addImage(irr::video::ITexture* image, irr::core::position2d<s32> pos,
                                                bool useAlphaChannel, IGUIElement* parent, s32 id,
                                                const wchar_t* text)
{
    return EngineEnvironment->addImage(image, pos, useAlphaChannel, withRoot(parent), id, text);
}

irr::gui::IGUIImage* QVGUIEnvironment::addImage(const recti& rectangle, IGUIElement* parent, s32 id,
                                                const wchar_t* text, bool useAlphaChannel)
{
    return EngineEnvironment->addImage(rectangle, withRoot(parent), id, text, useAlphaChannel);
}

irr::gui::IGUICheckBox* QVGUIEnvironment::addCheckBox(bool checked, const recti& rectangle,
                                                      IGUIElement* parent, s32 id, const wchar_t* text)
{
    return EngineEnvironment->addCheckBox(checked, rectangle, withRoot(parent), id, text);
}

irr::gui::IGUIListBox* QVGUIEnvironment::addListBox(const recti& rectangle, IGUIElement* parent, s32 id,
                                                    bool drawBackground)
{
    return EngineEnvironment->addListBox(rectangle, withRoot(parent), id, drawBackground);
}

irr::gui::IGUITreeView* QVGUIEnvironment::addTreeView(const recti& rectangle, IGUIElement* parent, s32 id,
                                                      bool drawBackground, bool scrollBarVertical,
                                                      bool scrollBarHorizontal)
{
    return EngineEnvironment->addTreeView(rectangle, parent, id, drawBackground, scrollBarVertical,
                                          scrollBarHorizontal);
}

irr::gui::IGUIMeshViewer* QVGUIEnvironment::addMeshViewer(const recti& rectangle, IGUIElement* parent, s32 id,
                                                          const wchar_t* text)
{
    return EngineEnvironment->addMeshViewer(rectangle, withRoot(parent), id, text);
}

irr::gui::IGUIFileOpenDialog* QVGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal,
                                                                  IGUIElement* parent, s32 id,
                                                                  bool restoreCWD,
                                                                  irr::io::path::char_type* startDir)
{
    return EngineEnvironment->addFileOpenDialog(title, modal, parent, id, restoreCWD, startDir);
}

irr::gui::IGUIColorSelectDialog* QVGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal,
                                                                        IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addColorSelectDialog(title, modal, parent, id);
}

irr::gui::IGUIStaticText* QVGUIEnvironment::addStaticText(const wchar_t* text, const recti& rectangle,
                                                          bool border, bool wordWrap, IGUIElement* parent,
                                                          s32 id, bool fillBackground)
{
    return EngineEnvironment->addStaticText(text, rectangle, border, wordWrap, withRoot(parent), id,
                                            fillBackground);
}

irr::gui::IGUIEditBox* QVGUIEnvironment::addEditBox(const wchar_t* text, const recti& rectangle, bool border,
                                                    IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addEditBox(text, rectangle, border, withRoot(parent), id);
}

irr::gui::IGUISpinBox* QVGUIEnvironment::addSpinBox(const wchar_t* text, const recti& rectangle, bool border,
                                                    IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addSpinBox(text, rectangle, border, parent, id);
}

irr::gui::IGUIInOutFader* QVGUIEnvironment::addInOutFader(const recti* rectangle, IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addInOutFader(rectangle, parent, id);
}

irr::gui::IGUITabControl* QVGUIEnvironment::addTabControl(const recti& rectangle, IGUIElement* parent,
                                                          bool fillbackground, bool border, s32 id)
{
    return EngineEnvironment->addTabControl(rectangle, withRoot(parent), fillbackground, border, id);
}

irr::gui::IGUITab* QVGUIEnvironment::addTab(const recti& rectangle, IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addTab(rectangle, withRoot(parent), id);
}

irr::gui::IGUIContextMenu* QVGUIEnvironment::addContextMenu(const recti& rectangle, IGUIElement* parent,
                                                            s32 id)
{
    return EngineEnvironment->addContextMenu(rectangle, withRoot(parent), id);
}

irr::gui::IGUIContextMenu* QVGUIEnvironment::addMenu(IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addMenu(withRoot(parent), id);
}

irr::gui::IGUIToolBar* QVGUIEnvironment::addToolBar(IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addToolBar(withRoot(parent), id);
}

irr::gui::IGUIComboBox* QVGUIEnvironment::addComboBox(const recti& rectangle, IGUIElement* parent, s32 id)
{
    return EngineEnvironment->addComboBox(rectangle, withRoot(parent), id);
}

irr::gui::IGUITable* QVGUIEnvironment::addTable(const recti& rectangle, IGUIElement* parent, s32 id,
                                                bool drawBackground)
{
    return EngineEnvironment->addTable(rectangle, withRoot(parent), id, drawBackground);
}

// The engine registers its own factory first, so index 0 is the default one.
irr::gui::IGUIElementFactory* QVGUIEnvironment::getDefaultGUIElementFactory() const
{
    return getGUIElementFactory(0);
}

// Factories live in the engine environment, so one registered here also serves elements created
// through the engine directly.
void QVGUIEnvironment::registerGUIElementFactory(irr::gui::IGUIElementFactory* factoryToAdd)
{
    EngineEnvironment->registerGUIElementFactory(factoryToAdd);
}

// A count of 0 without an engine keeps the loops in getElementTypeName and addGUIElement from
// running, so they never use the null that getGUIElementFactory would return then.
u32 QVGUIEnvironment::getRegisteredGUIElementFactoryCount() const
{
    return EngineEnvironment ? EngineEnvironment->getRegisteredGUIElementFactoryCount() : 0;
}

irr::gui::IGUIElementFactory* QVGUIEnvironment::getGUIElementFactory(u32 index) const
{
    return EngineEnvironment ? EngineEnvironment->getGUIElementFactory(index) : nullptr;
}

} // namespace qvgui

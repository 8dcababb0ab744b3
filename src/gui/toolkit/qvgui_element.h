// The base of every widget of the client's GUI toolkit: an engine GUI element with a name under which it,
// its 18 element signals and its named slots are reached through the binding registry; layout by
// fractions of the parent's size plus pixel offsets; hover, mouse-pause and tooltip handling; drag-and-drop
// answers; a tint children can inherit; animators; and an update bracket.
#pragma once

#include "core/sigslot.h"
#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/qvgui_animator.h"
#include "gui/toolkit/qvgui_element_services.h"

#include <IEventReceiver.h>
#include <IGUIElement.h>
#include <SColor.h>
#include <irrList.h>

#include <memory>
#include <vector>

namespace qvgui
{

using irr::c8;
using irr::f32;
using irr::s32;
using irr::u32;
using irr::core::stringc;
using irr::core::stringw;
using irr::gui::IGUIElement;

// Element type numbers of the toolkit: 100 to 147; 148 is the environment's root.
enum EQVGUI_ELEMENT_TYPE
{
    EQVGUIET_FIRST = 100,
    EQVGUIET_CONTAINER = 123,
    EQVGUIET_LAST = 148
};

// The GUI event types that the toolkit adds to the engine's (in the engine's enumeration).
using irr::gui::EGET_ELEMENT_DRAGGED;
using irr::gui::EGET_ELEMENT_DROPPED;
using irr::gui::EGET_ELEMENT_MOUSE_PAUSED;
using irr::gui::EGET_ELEMENT_MOUSE_UNPAUSED;
using irr::gui::EGET_FONTS_CHANGED;
// The toolkit's own numbers, which the widgets send but the engine's enumeration does not name: a push
// button changed its state; a double click a widget passes to its parent; a slider's value changed; a
// window was resized.
constexpr irr::gui::EGUI_EVENT_TYPE EGET_BUTTON_TOGGLED = static_cast<irr::gui::EGUI_EVENT_TYPE>(33);
constexpr irr::gui::EGUI_EVENT_TYPE EGET_ELEMENT_DOUBLE_CLICKED = static_cast<irr::gui::EGUI_EVENT_TYPE>(34);
constexpr irr::gui::EGUI_EVENT_TYPE EGET_SLIDER_CHANGED = static_cast<irr::gui::EGUI_EVENT_TYPE>(39);
constexpr irr::gui::EGUI_EVENT_TYPE EGET_WINDOW_RESIZED = static_cast<irr::gui::EGUI_EVENT_TYPE>(40);

// Answers of canDrag and canDrop.
enum EDragAnswer
{
    EDA_THIS = 0,
    EDA_STOP = 1,
    EDA_ASK_PARENT = 2
};

// The names of the "Font" attribute by font index, and of the "Cursor" attribute by cursor index; each
// list ends with a null.
extern const c8* const kFontNames[];
extern const c8* const kCursorNames[];
// The cursor index of the highlighted arrow, which links and pressed buttons show.
inline constexpr s32 kHighlightedArrowCursor = 1;

// One of the toolkit's own elements (the environment's root does not count).
bool isToolkitElement(const IGUIElement* element);
class QVGUIElement;
// The element as a toolkit element, or null for the engine's own.
QVGUIElement* asToolkitElement(IGUIElement* element);

class QVGUIElement : public IGUIElement, public SlotHolder
{
public:
    using TextSignal = sigslot::signal1<const stringw&>;
    using TextAdapter = SignalAdapterVoid1<stringw>;

    // A null parent means the environment's root. Registers nothing.
    QVGUIElement(s32 type, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                 const irr::core::rect<s32>& rectangle);
    ~QVGUIElement() override;

    // --- the engine element's operations -----------------------------------------------------------------
    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void addChild(IGUIElement* child) override;
    void remove() override;
    void OnPostRender(u32 timeMs) override;
    void move(irr::core::position2d<s32> offset) override;
    void mouseOnBorder(s32 n) override;
    void resized() override;
    void setVisible(bool visible) override;
    void setToolTipText(const wchar_t* text) override;
    bool bringToFront(IGUIElement* child) override;
    const c8* getTypeName() const override;
    // The engine element's attributes, then the toolkit's; the toolkit's need the toolkit's attribute set
    // (QVGUIAttributes), which every layout reader and writer passes.
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    using IGUIElement::setText;
    using IGUIElement::setToolTipText;

    // --- the toolkit's operations ------------------------------------------------------------------------
    virtual void bringToTop();
    virtual void makeFocus();
    virtual void orderRows(s32 /*column*/, s32 /*mode*/) {}
    virtual void trigger() {}
    virtual void unregisterSignals();
    virtual void registerSignals();
    virtual void hide() { setVisible(false); }
    virtual void show() { setVisible(true); }
    virtual void toggleVisibility() { setVisible(!isVisible()); }
    // "true" in any letter case shows the element; anything else hides it.
    virtual void setVisible(const stringw& visible);
    virtual void setText(const stringw& text) { IGUIElement::setText(text.c_str()); }
    virtual void setToolTipText(const stringw& text) { setToolTipText(text.c_str()); }
    virtual void setToolTipBodyText(const wchar_t* text);
    virtual void setToolTipBodyText(const stringw& text) { setToolTipBodyText(text.c_str()); }
    virtual const stringw& getToolTipBodyText() const { return ToolTipBody; }
    virtual const stringw& getToolTipBodyID() const { return ToolTipBodyID; }
    virtual void setToolTipBodyID(const wchar_t* id) { ToolTipBodyID = id; }
    virtual void setToolTipImage(irr::video::ITexture* image);
    virtual const irr::core::rect<s32>& getToolTipRect() const { return ToolTipRect; }
    virtual void setToolTipRect(const irr::core::rect<s32>& rect);
    virtual void setUserData(const stringw& /*data*/) {}
    virtual void setValue(const stringw& value) { setText(value); }
    virtual void setColor(const stringw& /*colors*/) {}
    virtual void setIcon(const stringw& /*icon*/) {}
    virtual void moveInto(const irr::core::rect<s32>& bounds, s32 mode);
    virtual void setTextID(const stringw& id) { TextID = id; }
    virtual const stringw& getTextID() const { return TextID; }
    virtual void setToolTipID(const stringw& id) { ToolTipID = id; }
    virtual const stringw& getToolTipID() const { return ToolTipID; }
    virtual void setTint(const irr::video::SColorf& tint);
    virtual void setSelectedIndex(const stringw& /*index*/) {}
    virtual void setMultiSelectedIndex(const stringw& /*indexes*/) {}
    virtual void setMultiline(const stringw& /*multiline*/) {}
    virtual const irr::video::SColorf& getBaseTint() const { return BaseTint; }
    virtual const irr::video::SColorf& getTint() const { return Tint; }
    virtual BindingRegistry& getBindingRegistry() const;
    virtual bool getInheritTint() const { return InheritTint; }
    virtual stringc getAnimatorTag() const { return AnimatorTag; }
    virtual void resetAnimators();
    virtual bool toggleAnimating();
    virtual void stopAnimating() { Animating = false; }
    virtual void startAnimating() { Animating = true; }
    virtual s32 getFont() const { return Font; }
    // The size limits of the engine's element (a maximum of 0 sets no limit).
    irr::core::dimension2du getMinSize() const { return MinSize; }
    irr::core::dimension2du getMaxSize() const { return MaxSize; }
    virtual void setFont(s32 font) { Font = font; }
    virtual s32 canDrag(IGUIElement* origin, const irr::core::position2di& pressPosition) const;
    virtual s32 canDrop(IGUIElement* origin, s32 x, s32 y) const;
    virtual bool getClickThrough() const { return ClickThrough; }
    virtual void setClickThrough(bool on) { ClickThrough = on; }
    virtual bool getDraggable() const { return Draggable; }
    virtual void setDraggable(bool on) { Draggable = on; }
    virtual bool getDraggableUsingChild() const { return DraggableUsingChild; }
    virtual void setDraggableUsingChild(bool on) { DraggableUsingChild = on; }
    virtual bool getAcceptsDrop() const { return AcceptsDrop; }
    virtual void setAcceptsDrop(bool on) { AcceptsDrop = on; }
    virtual bool getAcceptsDropOverChild() const { return AcceptsDropOverChild; }
    virtual void setAcceptsDropOverChild(bool on) { AcceptsDropOverChild = on; }
    virtual bool getTrackMouseOverChildren() const { return TrackMouseOverChildren; }
    virtual void setTrackMouseOverChildren(bool on) { TrackMouseOverChildren = on; }
    virtual u32 getMousePauseTime() const { return MousePauseTime; }
    virtual void setMousePauseTime(u32 ms) { MousePauseTime = ms; }
    virtual s32 getMousePauseSize() const { return MousePauseSize; }
    virtual void setMousePauseSize(s32 pixels) { MousePauseSize = pixels; }
    virtual bool isHovered() const { return Hovered; }
    virtual bool isMousePaused() const { return MousePaused; }
    virtual void beginUpdate() { ++UpdateCounter; }
    // Closes one bracket; true when the outermost closed. Outside a bracket the program ends.
    virtual bool endUpdate();
    virtual void setAnimatorTag(const stringc& tag) { AnimatorTag = tag; }
    virtual void setKeepOnScreen(bool on) { KeepOnScreen = on; }
    virtual void updateHover();
    virtual void updateMousePause();
    // A held-down element (a pressed button) sees every mouse event first, wherever the mouse is.
    virtual bool isHeldDown() const { return false; }

    // --- not virtual -------------------------------------------------------------------------------------
    void addAnimator(IQVGUIAnimator* animator);
    void removeAnimators();
    irr::u32 getAnimatorCount() const { return Animators.getSize(); }
    // Releases and unlinks the animator when the element holds it.
    void removeAnimator(IQVGUIAnimator* animator);
    // Stores the fractions of the parent's size and lays the element out again.
    void setPercRect(const irr::core::rect<f32>& percentages);
    const irr::core::rect<f32>& getPercRect() const { return PercRect; }
    void setClippingPadding(const irr::core::rect<s32>& padding);
    void refreshToolTip();
    const stringc& getIdName() const { return IdName; }
    void setIdName(const stringc& name) { IdName = name; }
    s32 getInstance() const { return Instance; }
    void setInstance(s32 instance) { Instance = instance; }
    s32 getCursor() const { return Cursor; }
    void setCursor(s32 cursor) { Cursor = cursor; }
    bool getFixedOrder() const { return FixedOrder; }
    void setFixedOrder(bool on) { FixedOrder = on; }
    void setInheritTint(bool on) { InheritTint = on; }
    void setAbsorbClicks(bool on) { AbsorbClicks = on; }
    bool getAbsorbClicks() const { return AbsorbClicks; }
    bool getKeepOnScreen() const { return KeepOnScreen; }
    void setSounds(const stringc& show, const stringc& hide);
    bool isAnimating() const { return Animating; }
    irr::video::ITexture* getToolTipImage() const { return ToolTipImage; }
    const irr::core::position2di& getToolTipPosition() const { return ToolTipPosition; }
    IElementEnvironment* getElementEnvironment() const { return Services; }
    // Takes an adapter of one of this element's bindings; it lives as long as the element.
    TextAdapter* addSignalAdapter(std::unique_ptr<TextAdapter> adapter);

    // The element signals.
    TextSignal value_changed;
    sigslot::signal0 brought_to_top;
    sigslot::signal0 hidden;
    sigslot::signal0 revealed;
    TextSignal visibility_change;
    sigslot::signal0 created;
    sigslot::signal0 destroyed;
    sigslot::signal0 focused;
    sigslot::signal0 focus_lost;
    sigslot::signal0 mouse_hovered;
    sigslot::signal0 mouse_left;
    sigslot::signal0 mouse_paused;
    sigslot::signal0 mouse_unpaused;
    TextSignal moved;
    TextSignal evt_mouse_on_border;
    TextSignal evt_resize;
    sigslot::signal0 dragged;
    sigslot::signal1<IGUIElement*> dropped;

    // The slot of "toggleAnimating": a slot returns nothing.
    void toggleAnimatingSlot() { toggleAnimating(); }

protected:
    // The input of an enabled element, by kind, with the element held meanwhile (a handler may close the
    // dialog that holds it); what no handler takes, and every event of a disabled element, goes on to
    // QVGUIElement::OnEvent. A widget's OnEvent that takes input returns this.
    bool dispatchInput(const irr::SEvent& event);
    // Each answers whether it took the event.
    virtual bool onGuiInput(const irr::SEvent::SGUIEvent&) { return false; }
    virtual bool onMouseInput(const irr::SEvent::SMouseInput&) { return false; }
    virtual bool onKeyInput(const irr::SEvent::SKeyInput&) { return false; }

    // IdName and the relative rectangle, joined by "|", as the signals with a rectangle carry them.
    stringw rectangleText() const;
    // Sends this element a GUI event of a type, with this element as caller and element.
    void sendOwnEvent(irr::gui::EGUI_EVENT_TYPE type);
    // Sends the parent, when there is one, a GUI event of a type with this element as caller and no
    // element; the parent's answer (false without a parent).
    bool notifyParent(irr::gui::EGUI_EVENT_TYPE type);
    // Removes the registry entries under a name that still point at this element's holder, signals and
    // signal adapters.
    void forgetRegistryEntries(const std::string& name);

    IElementEnvironment* Services;

    s32 Instance = 0;
    irr::core::list<IQVGUIAnimator*> Animators;
    std::vector<std::unique_ptr<TextAdapter>> Adapters;
    irr::video::SColorf Tint{1.f, 1.f, 1.f, 1.f};
    irr::video::SColorf BaseTint{1.f, 1.f, 1.f, 1.f};
    irr::core::rect<s32> ClippingPadding{0, 0, 0, 0};
    irr::core::rect<f32> PercRect{0.f, 0.f, 0.f, 0.f};
    stringc IdName;
    // The name registerSignals last used: IdName may change after it.
    std::string RegisteredName;
    stringw TextID;
    stringw ToolTipID;
    stringw ToolTipBody;
    irr::core::position2di ToolTipPosition{-1, -1};
    stringw ToolTipBodyID;
    stringc AnimatorTag;
    s32 Font = 0;
    bool ClickThrough = false;
    bool AbsorbClicks = false;
    bool KeepOnScreen = false;
    bool Draggable = false;
    bool DraggableUsingChild = false;
    bool AcceptsDrop = false;
    bool AcceptsDropOverChild = false;
    bool InheritTint = false;
    bool Animating = true;
    bool Hovered = false;
    bool MousePaused = false;
    bool TrackMouseOverChildren = false;
    u32 MousePauseTime = 0;
    s32 MousePauseSize = 0;
    s32 UpdateCounter = 0;
    irr::video::ITexture* ToolTipImage = nullptr;
    irr::core::rect<s32> ToolTipRect{0, 0, 0, 0};
    bool FixedOrder = false;
    s32 Cursor = 0;
    stringc SoundShow;
    stringc SoundHide;
};

// The plain container: never takes the focus itself.
class QVGUIContainer : public QVGUIElement
{
public:
    QVGUIContainer(IElementEnvironment* environment, IGUIElement* parent,
                   const irr::core::rect<s32>& rectangle);
    bool OnEvent(const irr::SEvent& event) override;
};

// Sends the event to every element of the subtree, children before their parent and the last child
// first; true when any element answered true.
bool broadcastEvent(IGUIElement* element, const irr::SEvent& event);

} // namespace qvgui

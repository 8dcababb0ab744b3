// The GUI environment of the client: the engine's environment interface over the toolkit's own widget
// tree. It wraps the engine's environment, which keeps the skin, the fonts, the engine's sprite banks,
// the element factories and the engine widgets, and owns the root element, focus and hover, input and the
// shared tooltip, drawing with profiler marks, the toolkit's sprite banks and the binding registry.
// Main thread only.
#pragma once

#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_animator.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_element_services.h"
#include "gui/toolkit/qvgui_input.h"

#include <IGUIEnvironment.h>
#include <ILogger.h>
#include <IOSOperator.h>

#include <functional>
#include <memory>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

namespace qvgui
{

class IQVGUIButton;
class IQVGUIWindow;
class QVGUIAttributes;
class QVGUIEditBox;
class QVGUIMessageBox;
class QVGUIScrollBar;
class QVGUISpriteBank;
class QVGUIStaticText;
class QVGUIEnvironment;
class QVGUITable;
class IQVGUIAnimator;
namespace beta
{
class QVGUIListBox;
}
class QVGUIListBox;
class QVGUIComboBox;
// Menus, choices and images.
class QVGUICheckBox;
class QVGUIContextMenu;
class QVGUIImage;
class QVGUIMenu;
class QVGUIRectangle;
class QVGUITab;
class QVGUITabControl;
class QVGUIToolBar;

// Makes the animators that layout files name in an element's "AnimatorTag".
class IQVGUIAnimatorCreator : public virtual irr::IReferenceCounted
{
public:
    // A new animator for the element (the caller takes the creation reference), or null.
    virtual IQVGUIAnimator* createAnimator(QVGUIElement* element) = 0;
};

// The root of the widget tree, element type 148; events the GUI does not use go to the user receiver.
class QVGUIRootElement : public QVGUIElement
{
public:
    QVGUIRootElement(QVGUIEnvironment* environment, const irr::core::recti& screen);
    bool OnEvent(const irr::SEvent& event) override;

private:
    QVGUIEnvironment* Owner;
};

// The device's event receiver: hands every event to the environment, except a Control key over a list or
// table that has not the focus, which it swallows so that holding Control there reaches nothing else.
class QVGUIEnvironmentEventForwarder : public irr::IEventReceiver
{
public:
    explicit QVGUIEnvironmentEventForwarder(QVGUIEnvironment* environment) : Environment(environment) {}
    bool OnEvent(const irr::SEvent& event) override;

private:
    QVGUIEnvironment* Environment;
};

// What the cursor does while an element is dragged: it shows "move" and draws the drag image.
class IDragCursor
{
public:
    virtual void beginDrag(QVGUIEnvironment& environment) = 0;
    virtual void endDrag(QVGUIEnvironment& environment) = 0;

protected:
    ~IDragCursor() = default;
};

class QVGUIEnvironment : public irr::gui::IGUIEnvironment, public IElementEnvironment, private IInputHost
{
public:
    static constexpr irr::s32 kRootType = 148;
    // Interceptor flag: every mouse event is offered to the interceptor first.
    static constexpr irr::s32 kInterceptMouse = 1;

    // Grabs the device and the engine environment (either may be null in tests).
    QVGUIEnvironment(irr::IrrlichtDevice* device, irr::gui::IGUIEnvironment* engineEnvironment);
    ~QVGUIEnvironment() override;
    QVGUIEnvironment(const QVGUIEnvironment&) = delete;
    QVGUIEnvironment& operator=(const QVGUIEnvironment&) = delete;

    // --- the engine's interface ------------------------------------------------------------------------
    void drawAll() override;
    bool setFocus(irr::gui::IGUIElement* element) override;
    irr::gui::IGUIElement* getFocus() const override;
    irr::gui::IGUIElement* getHovered() const override;
    bool removeFocus(irr::gui::IGUIElement* element) override;
    bool hasFocus(irr::gui::IGUIElement* element) const override;
    irr::video::IVideoDriver* getVideoDriver() const override;
    irr::io::IFileSystem* getFileSystem() const override;
    irr::IOSOperator* getOSOperator() const override;
    void clear() override;
    bool postEventFromUser(const irr::SEvent& event) override;
    void setUserEventReceiver(irr::IEventReceiver* receiver) override;
    irr::gui::IGUISkin* getSkin() const override;
    void setSkin(irr::gui::IGUISkin* skin) override;
    irr::gui::IGUISkin* createSkin(irr::gui::EGUI_SKIN_TYPE type) override;
    irr::gui::IGUIImageList* createImageList(irr::video::ITexture* texture,
                                             irr::core::dimension2d<irr::s32> imageSize,
                                             bool useAlphaChannel) override;
    irr::gui::IGUIFont* getFont(const irr::io::path& filename) override;
    irr::gui::IGUIFont* addFont(const irr::io::path& name, irr::gui::IGUIFont* font) override;
    void removeFont(irr::gui::IGUIFont* font) override;
    irr::gui::IGUIFont* getBuiltInFont() const override;
    irr::gui::IGUISpriteBank* getSpriteBank(const irr::io::path& filename) override;
    irr::gui::IGUISpriteBank* addEmptySpriteBank(const irr::io::path& name) override;
    irr::gui::IGUIElement* getRootGUIElement() override;
    irr::gui::IGUIButton* addButton(const irr::core::recti& rectangle,
                                    irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                    const wchar_t* text = nullptr,
                                    const wchar_t* tooltiptext = nullptr) override;
    irr::gui::IGUIWindow* addWindow(const irr::core::recti& rectangle, bool modal = false,
                                    const wchar_t* text = nullptr, irr::gui::IGUIElement* parent = nullptr,
                                    irr::s32 id = -1) override;
    irr::gui::IGUIElement* addModalScreen(irr::gui::IGUIElement* parent) override;
    irr::gui::IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr,
                                        bool modal = true, irr::s32 flags = irr::gui::EMBF_OK,
                                        irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                        irr::video::ITexture* image = nullptr) override;
    irr::gui::IGUIScrollBar* addScrollBar(bool horizontal, const irr::core::recti& rectangle,
                                          irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1) override;
    irr::gui::IGUIImage* addImage(irr::video::ITexture* image, irr::core::position2d<irr::s32> pos,
                                  bool useAlphaChannel = true, irr::gui::IGUIElement* parent = nullptr,
                                  irr::s32 id = -1, const wchar_t* text = nullptr) override;
    irr::gui::IGUIImage* addImage(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                                  irr::s32 id = -1, const wchar_t* text = nullptr,
                                  bool useAlphaChannel = true) override;
    irr::gui::IGUICheckBox* addCheckBox(bool checked, const irr::core::recti& rectangle,
                                        irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                        const wchar_t* text = nullptr) override;
    irr::gui::IGUIListBox* addListBox(const irr::core::recti& rectangle,
                                      irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                      bool drawBackground = false) override;
    irr::gui::IGUITreeView* addTreeView(const irr::core::recti& rectangle,
                                        irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                        bool drawBackground = false, bool scrollBarVertical = true,
                                        bool scrollBarHorizontal = false) override;
    irr::gui::IGUIMeshViewer* addMeshViewer(const irr::core::recti& rectangle,
                                            irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                            const wchar_t* text = nullptr) override;
    irr::gui::IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                                    irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                                    bool restoreCWD = false,
                                                    irr::io::path::char_type* startDir = nullptr) override;
    irr::gui::IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                          irr::gui::IGUIElement* parent = nullptr,
                                                          irr::s32 id = -1) override;
    irr::gui::IGUIStaticText* addStaticText(const wchar_t* text, const irr::core::recti& rectangle,
                                            bool border = false, bool wordWrap = true,
                                            irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                            bool fillBackground = false) override;
    irr::gui::IGUIEditBox* addEditBox(const wchar_t* text, const irr::core::recti& rectangle,
                                      bool border = true, irr::gui::IGUIElement* parent = nullptr,
                                      irr::s32 id = -1) override;
    irr::gui::IGUISpinBox* addSpinBox(const wchar_t* text, const irr::core::recti& rectangle,
                                      bool border = true, irr::gui::IGUIElement* parent = nullptr,
                                      irr::s32 id = -1) override;
    irr::gui::IGUIInOutFader* addInOutFader(const irr::core::recti* rectangle = nullptr,
                                            irr::gui::IGUIElement* parent = nullptr,
                                            irr::s32 id = -1) override;
    irr::gui::IGUITabControl* addTabControl(const irr::core::recti& rectangle,
                                            irr::gui::IGUIElement* parent = nullptr,
                                            bool fillbackground = false, bool border = true,
                                            irr::s32 id = -1) override;
    irr::gui::IGUITab* addTab(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                              irr::s32 id = -1) override;
    irr::gui::IGUIContextMenu* addContextMenu(const irr::core::recti& rectangle,
                                              irr::gui::IGUIElement* parent = nullptr,
                                              irr::s32 id = -1) override;
    irr::gui::IGUIContextMenu* addMenu(irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1) override;
    irr::gui::IGUIToolBar* addToolBar(irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1) override;
    irr::gui::IGUIComboBox* addComboBox(const irr::core::recti& rectangle,
                                        irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1) override;
    irr::gui::IGUITable* addTable(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                                  irr::s32 id = -1, bool drawBackground = false) override;
    irr::gui::IGUIElementFactory* getDefaultGUIElementFactory() const override;
    void registerGUIElementFactory(irr::gui::IGUIElementFactory* factoryToAdd) override;
    irr::u32 getRegisteredGUIElementFactoryCount() const override;
    irr::gui::IGUIElementFactory* getGUIElementFactory(irr::u32 index) const override;
    irr::gui::IGUIElement* addGUIElement(const irr::c8* elementName,
                                         irr::gui::IGUIElement* parent = nullptr) override;
    bool saveGUI(const irr::io::path& filename, irr::gui::IGUIElement* start = nullptr) override;
    bool saveGUI(irr::io::IWriteFile* file, irr::gui::IGUIElement* start = nullptr) override;
    bool loadGUI(const irr::io::path& filename, irr::gui::IGUIElement* parent = nullptr) override;
    bool loadGUI(irr::io::IReadFile* file, irr::gui::IGUIElement* parent = nullptr) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    void writeGUIElement(irr::io::IXMLWriter* writer, irr::gui::IGUIElement* node) override;
    void readGUIElement(irr::io::IXMLReader* reader, irr::gui::IGUIElement* node) override;

    // --- what the toolkit's elements need ----------------------------------------------------------------
    irr::gui::IGUIEnvironment* getEngineEnvironment() override { return EngineEnvironment; }
    BindingRegistry& getBindingRegistry() override { return Registry; }
    irr::gui::IGUIElement* getHovered() override { return Input->getHovered(); }
    void forgetHovered(irr::gui::IGUIElement* element) override;
    void forgetElement(irr::gui::IGUIElement* element) override;
    const irr::c8* getElementTypeName(irr::s32 type) override;
    void updateToolTip(QVGUIElement* element) override;
    void showToolTip(QVGUIElement* element, const irr::core::stringw& text, const irr::core::stringw& body,
                     irr::video::ITexture* image, const irr::core::recti& anchor, irr::s32 flags,
                     const irr::core::position2di& position) override;
    QVGUIElement* getToolTipOwner() override;
    void fadeToolTip() override { Input->hideToolTip(nullptr); }
    irr::core::position2di getMousePosition() override { return Input->getMousePosition(); }
    irr::u32 getMouseTrailSize() override { return QVGUIInput::kMouseTrailSize; }
    MouseTrailEntry getMouseTrailEntry(irr::u32 age) override;
    irr::u32 getGameTime() override;
    irr::u32 getMousePauseTime() override { return static_cast<irr::u32>(Input->getMousePauseTime()); }
    irr::s32 getMousePauseSize() override { return Input->getMousePauseDistance(); }
    ISoundPlayer* getSoundPlayer() override { return SoundPlayer; }
    ICursorSelector* getCursorSelector() override { return CursorSelector; }
    IMouseCapture* getMouseCapture() override { return MouseCapture; }
    irr::gui::IGUIElement* getDialog(const char* name, irr::s32 instance) override
    {
        return DialogLookup ? DialogLookup(name, instance) : nullptr;
    }

    // --- the environment's own ---------------------------------------------------------------------------
    // The toolkit's widgets. The engine's add operations of the same purpose keep building the engine's
    // own widgets: their result types are the engine's interfaces, which the toolkit's widgets do not
    // implement. Each returns the widget, which its parent (the root when none) holds.
    IQVGUIButton* addCustomButton(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                                  irr::s32 id = -1, const wchar_t* text = nullptr,
                                  const wchar_t* tooltiptext = nullptr);
    // With modal set, the window is put inside a new modal screen under the parent. Flags: the window's.
    IQVGUIWindow* addCustomWindow(const irr::core::recti& rectangle, bool modal = false,
                                  const wchar_t* text = nullptr, irr::s32 flags = 0,
                                  irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    // None without a skin. Sized from the skin and centred in the parent (the root when none); with modal
    // set, inside a new modal screen under the parent.
    QVGUIMessageBox* addCustomMessageBox(const wchar_t* caption, const wchar_t* text = nullptr,
                                         bool modal = true, irr::s32 flags = 1,
                                         irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                         irr::video::ITexture* image = nullptr, irr::s32 windowFlags = 3);
    QVGUIScrollBar* addCustomScrollBar(bool horizontal, const irr::core::recti& rectangle,
                                       irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    QVGUIEditBox* addCustomEditBox(const wchar_t* text, const irr::core::recti& rectangle, bool border = true,
                                   bool noBackgroundFill = false, irr::gui::IGUIElement* parent = nullptr,
                                   irr::s32 id = -1);
    QVGUIStaticText* addCustomStaticText(const wchar_t* text, const irr::core::recti& rectangle,
                                         bool border = false, bool wordWrap = true,
                                         irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                         bool fillBackground = false);
    // The multi-column table (the engine's addTable answers the engine's own table).
    QVGUITable* addCustomTable(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                               irr::s32 id = -1, bool drawBack = false, bool multiSelection = false);
    // The list of token lines (the engine's addListBox answers the engine's own list), with the skin's
    // sprite bank, else the built-in bitmap font's, as its icon bank.
    beta::QVGUIListBox* addBetaListBox(const irr::core::recti& rectangle,
                                       irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                       bool drawBackground = false, bool drawBorder = false);
    // The list of plain text items, clipped, without mouse-over selection, with the same icon bank.
    QVGUIListBox* addCustomListBox(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                                   irr::s32 id = -1, bool drawBackground = false, bool drawBorder = false);
    QVGUIComboBox* addCustomComboBox(const irr::core::recti& rectangle,
                                     irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    // Animators for program code, starting now by the game clock; the caller holds the one reference.
    IQVGUIAnimator* createFlyStraightAnimator(const irr::core::position2di& start,
                                              const irr::core::position2di& end, irr::u32 durationMs,
                                              bool loop = false, bool pingPong = false);
    IQVGUIAnimator* createTintAnimator(const irr::video::SColorf& from, const irr::video::SColorf& to,
                                       irr::u32 durationMs, bool loop = false, bool pingPong = false);

    // Menus, choices and images (qvgui_environment_choices.cpp).
    QVGUIContextMenu* addCustomContextMenu(const irr::core::recti& rectangle,
                                           irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    QVGUIMenu* addCustomMenu(irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    QVGUIToolBar* addCustomToolBar(irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1);
    QVGUICheckBox* addCustomCheckBox(bool checked, const irr::core::recti& rectangle,
                                     irr::gui::IGUIElement* parent = nullptr, irr::s32 id = -1,
                                     const wchar_t* text = nullptr);
    // At the position, of the texture's size (none without a texture).
    QVGUIImage* addCustomImage(irr::video::ITexture* image, irr::core::position2di position,
                               bool useAlphaChannel = true, irr::gui::IGUIElement* parent = nullptr,
                               irr::s32 id = -1, const wchar_t* text = nullptr);
    QVGUIImage* addCustomImage(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                               irr::s32 id = -1, const wchar_t* text = nullptr);
    QVGUIRectangle* addRectangle(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                                 irr::s32 id = -1);
    QVGUITabControl* addCustomTabControl(const irr::core::recti& rectangle,
                                         irr::gui::IGUIElement* parent = nullptr, bool fillBackground = false,
                                         bool border = true, irr::s32 id = -1);
    QVGUITab* addCustomTab(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent = nullptr,
                           irr::s32 id = -1);
    // Layout files; an instance of 1 or more turns names ending in "*" into names of their own.
    bool loadGUI(const irr::io::path& filename, irr::gui::IGUIElement* parent, irr::s32 instance);
    bool loadGUI(irr::io::IReadFile* file, irr::gui::IGUIElement* parent, irr::s32 instance);
    void loadGUIElement(irr::io::IXMLReader* reader, irr::gui::IGUIElement* parent, irr::s32 instance);
    // Per-type element defaults, which elements read through and are written against.
    void registerElementDefaults(QVGUIElement* element);
    void clearElementDefaults();
    bool loadElementDefaults(const irr::io::path& path);
    void readElementDefaults(irr::io::IXMLReader* reader);
    bool saveElementDefaults(const irr::io::path& path);
    // Replaces a creator registered under the name.
    void registerAnimatorCreator(const irr::core::stringc& name, IQVGUIAnimatorCreator* creator);

    // Draws each element at most once per loading pass; a progress of 0.01 or less starts a pass.
    void drawAllWhileLoading(irr::f32 progress);
    irr::IrrlichtDevice* getDevice() const { return Device; }
    // The current skin, or the image skin's fallback when another type than the image skin's is asked.
    irr::gui::IGUISkin* getSkinOfType(irr::s32 type) const override;
    IQVGUISkin* getToolkitSkinOfType(irr::s32 type) const override;
    void clearHovered() { Input->clearHovered(); }
    irr::s32 getDragState() const { return Input->getDragState(); }
    irr::s32 getMousePauseDistance() const { return Input->getMousePauseDistance(); }
    void setMousePauseTime(irr::s32 ms) { Input->setMousePauseTime(ms); }
    void setMousePauseDistance(irr::s32 pixels) { Input->setMousePauseDistance(pixels); }
    void setAttributeDefaultsMode(irr::s32 mode) { AttributeDefaultsMode = mode; }
    irr::s32 getAttributeDefaultsMode() const { return AttributeDefaultsMode; }

    // The toolkit's sprite banks, by a name made from the path (forward slashes, lower case).
    QVGUISpriteBank* getToolkitSpriteBank(const irr::io::path& name);
    QVGUISpriteBank* getToolkitSpriteBank(const irr::c8* name);
    // The bank of that name, made empty when there is none; the environment keeps the reference.
    QVGUISpriteBank* addEmptyToolkitSpriteBank(const irr::io::path& name);

    // Through the engine device's logger; nothing without a device.
    void log(const char* text, const irr::c8* hint, irr::ELOG_LEVEL level) const;

    QVGUIInput& getInput() { return *Input; }
    void setInputInterceptor(irr::IEventReceiver* interceptor, irr::s32 flags)
    {
        Input->setInputInterceptor(interceptor, flags);
    }
    // A widget that follows the mouse wherever it goes (a drag, a selection) takes every mouse event first,
    // and gives the capture back only if it still holds it.
    void captureMouse(irr::IEventReceiver* receiver)
    {
        Input->setInputInterceptor(receiver, kInterceptMouse);
    }
    void releaseMouse(irr::IEventReceiver* receiver)
    {
        if (Input->getInputInterceptor() == receiver)
            Input->setInputInterceptor(nullptr, 0);
    }
    // Where the cursor draws the drag image while a drag runs.
    void drawDragImage(irr::s32 x, irr::s32 y) { Input->drawDragImage(getVideoDriver(), x, y); }

    // Hooks of later parts of the client: whether mouse input is taken now (yes by default), the cursor
    // during drags, the tooltip widget, the sounds and the cursor shapes.
    void setMouseGate(std::function<bool()> gate) { MouseGate = std::move(gate); }
    void setDragCursor(IDragCursor* cursor) { DragCursor = cursor; }
    void setToolTipFactory(std::function<IQVGUITooltip*(QVGUIEnvironment&)> factory)
    {
        ToolTipFactory = std::move(factory);
    }
    void setSoundPlayer(ISoundPlayer* player) { SoundPlayer = player; }
    void setCursorSelector(ICursorSelector* selector) { CursorSelector = selector; }
    void setMouseCapture(IMouseCapture* capture) { MouseCapture = capture; }
    // Set by the dialog factory while it exists.
    void setDialogLookup(std::function<irr::gui::IGUIElement*(const char*, irr::s32)> lookup)
    {
        DialogLookup = std::move(lookup);
    }

    // Whether an event that reaches the root goes to the user receiver (not mouse or key input, not the
    // root's own GUI events), and the receiver's answer.
    bool takesRootEvent(const irr::SEvent& event) const;
    bool onRootEvent(const irr::SEvent& event);

private:
    // IInputHost
    std::uint64_t getClockTime() override;
    bool isMouseInputAccepted() override;
    void beginDragCursor() override;
    void endDragCursor() override;
    IQVGUITooltip* createToolTip() override;

    // The root follows the screen size; true when it changed.
    bool fitRootToScreen();
    void drawTree(irr::gui::IGUIElement* element, bool profiled);
    void drawTreeOnce(irr::gui::IGUIElement* element, bool profiled, irr::u32& budget);
    irr::gui::IGUIElement* withRoot(irr::gui::IGUIElement* parent);
    // The icon bank of new lists: the skin's sprite bank, else the built-in font's when it is a bitmap font.
    irr::gui::IGUISpriteBank* listIconBank();

    struct ElementDefaults
    {
        irr::s32 type;
        irr::core::stringc name;
        QVGUIAttributes* attributes;
    };
    void storeElementDefaults(irr::s32 type, const irr::core::stringc& name, QVGUIAttributes* attributes);
    QVGUIAttributes* defaultsOf(irr::s32 type) const;
    // A new attribute set linked to the type's defaults, if any.
    QVGUIAttributes* createAttributes(irr::s32 type) const;
    void readBindings(irr::io::IXMLReader* reader, QVGUIElement* element);
    void attachAnimators(QVGUIElement* element);
    struct NamedBank
    {
        irr::io::path name;
        QVGUISpriteBank* bank;
    };

    irr::IrrlichtDevice* Device;
    irr::gui::IGUIEnvironment* EngineEnvironment;
    // The skin last asked for as a toolkit skin (the image skin's type, and any other), with its cast:
    // a draw asks on every frame and the cast is costly. The skin is held so that its address cannot
    // come back as another skin while it is remembered.
    struct ToolkitSkinCast
    {
        EngineRef<irr::gui::IGUISkin> skin;
        IQVGUISkin* toolkit = nullptr;
    };
    mutable ToolkitSkinCast ToolkitSkins[2];
    BindingRegistry Registry;
    QVGUIRootElement* Root = nullptr;
    std::unique_ptr<QVGUIInput> Input;
    irr::IEventReceiver* UserReceiver = nullptr;
    std::vector<NamedBank> SpriteBanks;
    std::vector<ElementDefaults> Defaults;
    std::vector<std::pair<irr::core::stringc, IQVGUIAnimatorCreator*>> AnimatorCreators;
    std::vector<irr::gui::IGUIElement*> DrawnWhileLoading;
    irr::s32 AttributeDefaultsMode = 0;
    std::function<bool()> MouseGate;
    IDragCursor* DragCursor = nullptr;
    std::function<IQVGUITooltip*(QVGUIEnvironment&)> ToolTipFactory;
    ISoundPlayer* SoundPlayer = nullptr;
    ICursorSelector* CursorSelector = nullptr;
    IMouseCapture* MouseCapture = nullptr;
    std::function<irr::gui::IGUIElement*(const char*, irr::s32)> DialogLookup;
};

// The named slots of the image and the tab control, which the environment registers.
void registerChoiceWidgetSlots(BindingRegistry& registry);

} // namespace qvgui

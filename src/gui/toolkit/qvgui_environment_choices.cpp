// The environment's add operations of the menus, choices and images, and the named slots it registers
// for them.
#include "gui/toolkit/qvgui_environment.h"

#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/menus/qvgui_menu.h"
#include "gui/widgets/menus/qvgui_tool_bar.h"
#include "gui/widgets/pictures/qvgui_image.h"
#include "gui/widgets/pictures/qvgui_rectangle.h"
#include "gui/widgets/choices/qvgui_tab_control.h"

#include <ITexture.h>

namespace qvgui
{

using irr::core::recti;

namespace
{

// The registry is handed the addresses of these connectors, so they stand at namespace scope and
// keep the same address while the program runs.
loadImageC loadImageConnector;
clearImageC clearImageConnector;
setActiveTabC setActiveTabConnector;
setIconsC setIconsConnector;
setTooltipsC setTooltipsConnector;

// The parent holds the widget; the caller gets no reference of its own.
template <class Widget> Widget* handedToParent(Widget* widget)
{
    // A widget starts with the one reference that new gives it, and its parent takes another while
    // it is being constructed. Dropping the first leaves the parent's reference to keep the widget
    // alive, so the returned pointer is good until the parent lets go. With no parent this drop
    // would delete the widget, which is why the add methods below pass theirs through withRoot.
    widget->drop();
    return widget;
}

} // namespace

void registerChoiceWidgetSlots(BindingRegistry& registry)
{
    registry.AddSlot("loadImage", &loadImageConnector);
    registry.AddSlot("clearImage", &clearImageConnector);
    registry.AddSlot("setActiveTab", &setActiveTabConnector);
    registry.AddSlot("setIcons", &setIconsConnector);
    registry.AddSlot("setTooltips", &setTooltipsConnector);
}

QVGUIContextMenu* QVGUIEnvironment::addCustomContextMenu(const recti& rectangle, IGUIElement* parent,
                                                         irr::s32 id)
{
    return handedToParent(new QVGUIContextMenu(this, withRoot(parent), id, rectangle, true, true));
}

QVGUIMenu* QVGUIEnvironment::addCustomMenu(IGUIElement* parent, irr::s32 id)
{
    return handedToParent(new QVGUIMenu(this, withRoot(parent), id));
}

QVGUIToolBar* QVGUIEnvironment::addCustomToolBar(IGUIElement* parent, irr::s32 id)
{
    // The caller gives no rectangle, so the bar starts with a fixed one of 10 by 10.
    return handedToParent(new QVGUIToolBar(this, withRoot(parent), id, recti(0, 0, 10, 10)));
}

QVGUICheckBox* QVGUIEnvironment::addCustomCheckBox(bool checked, const recti& rectangle, IGUIElement* parent,
                                                   irr::s32 id, const wchar_t* text)
{
    auto* box = new QVGUICheckBox(checked, this, withRoot(parent), id, rectangle);
    // A null text leaves whatever the constructor has set.
    if (text)
        box->setText(text);
    return handedToParent(box);
}

QVGUIImage* QVGUIEnvironment::addCustomImage(irr::video::ITexture* image, irr::core::position2di position,
                                             bool useAlphaChannel, IGUIElement* parent, irr::s32 id,
                                             const wchar_t* text)
{
    // The texture decides the size: one of 64 by 32 at position (10, 20) gives the rectangle (10,
    // 20, 74, 52). Without a texture the size stays 0 by 0 and the rectangle is empty.
    irr::core::dimension2di size(0, 0);
    if (image)
        size = irr::core::dimension2di(image->getOriginalSize());
    auto* picture = new QVGUIImage(this, withRoot(parent), id, recti(position, size));
    if (text)
        picture->setText(text);
    // False leaves the widget's own setting alone; it does not switch the alpha channel off.
    if (useAlphaChannel)
        picture->setUseAlphaChannel(true);
    if (image)
        picture->setImage(image);
    return handedToParent(picture);
}

// Here the caller gives the full rectangle and no texture is set, so the picture's size does not
// depend on an image. A texture can follow through setImage.
QVGUIImage* QVGUIEnvironment::addCustomImage(const recti& rectangle, IGUIElement* parent, irr::s32 id,
                                             const wchar_t* text)
{
    auto* picture = new QVGUIImage(this, withRoot(parent), id, rectangle);
    if (text)
        picture->setText(text);
    return handedToParent(picture);
}

QVGUIRectangle* QVGUIEnvironment::addRectangle(const recti& rectangle, IGUIElement* parent, irr::s32 id)
{
    return handedToParent(new QVGUIRectangle(this, withRoot(parent), id, rectangle));
}

QVGUITabControl* QVGUIEnvironment::addCustomTabControl(const recti& rectangle, IGUIElement* parent,
                                                       bool fillBackground, bool border, irr::s32 id)
{
    return handedToParent(new QVGUITabControl(this, withRoot(parent), rectangle, fillBackground, border, id));
}

QVGUITab* QVGUIEnvironment::addCustomTab(const recti& rectangle, IGUIElement* parent, irr::s32 id)
{
    return handedToParent(new QVGUITab(-1, this, withRoot(parent), rectangle, id));
}

} // namespace qvgui

// The widgets' picture tests: the product skin with a data font over a GUI environment of a picture window.
#pragma once

#include "app/irrlicht_manager.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "gui/widgets/qvgui_table.h"
#include "gui/text/string_table.h"

#include "picture_reference.h"
#include "support/data_string_table.h"

#include <irrlicht.h>

// The data folder's string table, or null (the test then fails); the caller drops it.
inline qvgui::StringTable* LoadDataStringTable(irr::IrrlichtDevice* device)
{
    return LoadDataStringTable(device->getFileSystem());
}

// The icon banks the client's windows draw from, as the client has them once its managers are made. The
// icon tables' loaders fill a process-wide table and give their banks to the first environment only, and
// each picture has an environment of its own: a later one gets its banks here, loaded from the same atlases
// in the same order, so that the table's sprite indices hold in every picture whatever ran before it.
inline void GiveIconBanks(qvgui::QVGUIEnvironment& environment)
{
    qvgui::loadItemIconTables(environment);
    qvgui::loadStatusIconTable(environment);
    struct Bank
    {
        const char* name;
        const char* atlas;
        const char* overlay; // the special-item overlay picture, added after the atlas
    };
    static const Bank kBanks[] = {
        {"items_small", "UI/Images/Items/atlases/items_small.txa", "UI/Images/Items/iconsmall/SPEX.png"},
        {"items_medium", "UI/Images/Items/atlases/items_medium.txa", "UI/Images/Items/iconmedium/SPEX.png"},
        {"items_large", "UI/Images/Items/atlases/items_large.txa", "UI/Images/Items/iconlarge/SPEX.png"},
        {"buffs_small", "UI/Images/Misc/buffs_small.txa", nullptr},
    };
    irr::video::IVideoDriver* driver = environment.getVideoDriver();
    for (const Bank& entry : kBanks)
    {
        if (environment.getToolkitSpriteBank(entry.name) != nullptr)
            continue;
        qvgui::QVGUISpriteBank* bank = environment.addEmptyToolkitSpriteBank(entry.name);
        bank->loadAtlas(entry.atlas, false);
        if (entry.overlay != nullptr && driver != nullptr)
            if (irr::video::ITexture* picture = driver->getTexture(entry.overlay))
                bank->addTexture(picture);
    }
}

// The product skin with a data font over a GUI environment of the picture window, with the client's icon
// banks.
struct PictureGui
{
    explicit PictureGui(irr::IrrlichtDevice* device)
        : environment(new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment())),
          factory(new qvgui::QVGUIElementFactory(environment))
    {
        environment->registerGUIElementFactory(factory);
        auto* skin = new qvgui::QVGUIQuorvaneSkin(device->getVideoDriver());
        font = device->getGUIEnvironment()->getFont("UI/Fonts/sans_14px.xml");
        // Without it every text would be left out of the picture unnoticed.
        EXPECT_NE(font, nullptr) << "UI/Fonts/sans_14px.xml did not load: the build renders it (qv_fonts)";
        skin->setFont(font);
        environment->setSkin(skin);
        skin->drop();
        GiveIconBanks(*environment);
    }
    ~PictureGui()
    {
        environment->drop();
        factory->drop();
    }
    PictureGui(const PictureGui&) = delete;
    PictureGui& operator=(const PictureGui&) = delete;

    // Draws the GUI and reads the frame back before the swap.
    Frame draw(irr::video::IVideoDriver* driver, irr::u32 width, irr::u32 height)
    {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        environment->drawAll();
        Frame frame = ReadBackBuffer(width, height);
        driver->endScene();
        return frame;
    }

    qvgui::QVGUIEnvironment* environment;
    qvgui::QVGUIElementFactory* factory;
    irr::gui::IGUIFont* font = nullptr;
};

// The skin's icons (check marks, arrows) from the engine's built-in font, as in the client.
inline void UseBuiltInIcons(PictureGui& gui, irr::IrrlichtDevice* device)
{
    auto* builtIn = static_cast<irr::gui::IGUIFontBitmap*>(device->getGUIEnvironment()->getBuiltInFont());
    gui.environment->getSkin()->setSpriteBank(builtIn->getSpriteBank());
}

// The image skin over the picture's product skin with the built-in icons, as the client sets them up: the
// image skin draws its icons (check marks, arrows) through the product skin's sprite bank.
inline void UseClientSkin(PictureGui& gui, irr::IrrlichtDevice* device)
{
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    auto* productSkin = dynamic_cast<qvgui::QVGUIQuorvaneSkin*>(gui.environment->getSkin());
    ASSERT_NE(productSkin, nullptr);
    UseBuiltInIcons(gui, device);
    auto* imageSkin = new qvgui::CImageGUISkin(
        driver, productSkin,
        qvgui::loadImageSkinConfig(device->getFileSystem(), driver, IrrlichtManager::kSkinConfigPath));
    gui.environment->setSkin(imageSkin);
    imageSkin->drop();
}

// The element of that layout name under the element (itself included), or null.
inline irr::gui::IGUIElement* FindElementNamed(irr::gui::IGUIElement* element, const char* name)
{
    if (auto* toolkit = qvgui::asToolkitElement(element); toolkit && toolkit->getIdName() == name)
        return element;
    const auto& children = element->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (irr::gui::IGUIElement* found = FindElementNamed(children[i], name))
            return found;
    return nullptr;
}

// Selects the row whose cell in the column shows the text as a click would: the table marks the row and
// tells its window through the layout's bindings.
inline void SelectTableRowShowing(irr::gui::IGUIElement* dialog, const char* tableName, const wchar_t* text,
                                  irr::s32 column = 0)
{
    ASSERT_NE(dialog, nullptr);
    auto* table = dynamic_cast<qvgui::QVGUITable*>(FindElementNamed(dialog, tableName));
    ASSERT_NE(table, nullptr) << tableName;
    for (irr::s32 row = 0; row < table->getRowCount(); ++row)
        if (irr::core::stringw(table->getCellText(row, column)) == text)
        {
            table->setSelected(row, true);
            return;
        }
    FAIL() << tableName << " shows no such row";
}

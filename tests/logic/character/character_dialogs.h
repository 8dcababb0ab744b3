// The shipped dialogs of the dialog list built on the null device, for the character windows' managers:
// the host answers them, the string table gives their captions, and the GUI-created event can be sent once
// the managers exist.
#pragma once

#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"

#include "support/fake_character_host.h"

#include <gtest/gtest.h>

struct CharacterDialogs
{
    CharacterDialogs()
    {
        irr::io::IFileSystem* files = gui.device.device->getFileSystem();
        EXPECT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
        irr::io::IReadFile* file = files->createAndOpenFile("UI/XML/StringTables/strings_us.xml");
        EXPECT_TRUE(file != nullptr && strings->load(file));
        if (file != nullptr)
            file->drop();
        dialogs.setStringTableSource([this] { return strings; });
        host.dialogs = &dialogs;
        host.gui = gui.environment;
    }
    // Builds the listed dialogs (after the managers, so their bindings are made as they are built).
    bool Load() { return dialogs.loadRoot(); }
    irr::gui::IGUIElement* Dialog(const char* name) { return dialogs.GetTopLevelElementForGuiDialog(name); }
    qvgui::BindingRegistry& Registry() { return gui.environment->getBindingRegistry(); }

    ~CharacterDialogs() { strings->drop(); }
    CharacterDialogs(const CharacterDialogs&) = delete;
    CharacterDialogs& operator=(const CharacterDialogs&) = delete;

    ToolkitEnvironment gui;
    qvgui::StringTable* strings = new qvgui::StringTable();
    qvgui::QVGUIFactory dialogs{*gui.environment, "UI/XML/root.xml"};
    FakeCharacterHost host;
};

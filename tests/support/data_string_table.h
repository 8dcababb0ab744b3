// The data folder's string table, read through a file system whose working folder is the data folder.
#pragma once

#include "gui/text/string_table.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <gtest/gtest.h>

// Null (and the test fails) when it does not load; the caller drops it.
inline qvgui::StringTable* LoadDataStringTable(irr::io::IFileSystem* files)
{
    auto* strings = new qvgui::StringTable();
    irr::io::IReadFile* file = files->createAndOpenFile("UI/XML/StringTables/strings_us.xml");
    const bool loaded = file != nullptr && strings->load(file);
    if (file != nullptr)
        file->drop();
    EXPECT_TRUE(loaded) << "the string table did not load";
    if (loaded)
        return strings;
    strings->drop();
    return nullptr;
}

/*
 * Reads and writes the dialog layout as an XML file through TinyXML. Load builds a separate layout
 * and swaps it in at the end, skipping single unusable entries, while Save builds a whole document
 * from the current fields and hands it to the file replacement.
 */
#include "services/window_layout_file.h"

#include "core/file_replace.h"
#include "core/utf8.h"

#include <tinyxml.h>

#include <algorithm>

namespace
{
constexpr const char* kRootName = "dialogs";
// One element per pinned chat tab, so that any tab name survives.
constexpr const char* kPinnedElement = "chatpinned";
} // namespace

bool DialogLayout::Load(const std::string& path)
{
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != kRootName)
        return false;

    // Starting from an empty layout means that dialogs and tabs absent from the file do not linger
    // from the old one.
    DialogLayout loaded;
    int chatHeight = kMinimumChatHeight;
    // A missing or non-numeric height keeps the minimum of 120; a stored 80 is raised to 120 and
    // 300 stays 300.
    if (root->QueryIntAttribute("chatHeight", &chatHeight) == TIXML_SUCCESS)
        loaded.chatHeight = std::max(chatHeight, kMinimumChatHeight);
    for (const TiXmlElement* pinned = root->FirstChildElement(kPinnedElement); pinned != nullptr;
         pinned = pinned->NextSiblingElement(kPinnedElement))
        if (const char* tab = pinned->Attribute("name"))
            loaded.pinnedChatTabs.push_back(Utf8ToWide(tab));
    for (const TiXmlElement* dialog = root->FirstChildElement("dialog"); dialog != nullptr;
         dialog = dialog->NextSiblingElement("dialog"))
    {
        const char* name = dialog->Attribute("name");
        DialogRect rect;
        // All four edges must be integers and span an area: x1 = 10 with x2 = 10 is skipped. The
        // all -1 rectangle fails here too, so one written by Save is dropped on the next Load.
        if (name == nullptr || dialog->QueryIntAttribute("x1", &rect.x1) != TIXML_SUCCESS ||
            dialog->QueryIntAttribute("y1", &rect.y1) != TIXML_SUCCESS ||
            dialog->QueryIntAttribute("x2", &rect.x2) != TIXML_SUCCESS ||
            dialog->QueryIntAttribute("y2", &rect.y2) != TIXML_SUCCESS || rect.x1 >= rect.x2 ||
            rect.y1 >= rect.y2)
            continue;
        // When a name occurs twice, the later element wins.
        loaded.dialogs[name] = rect;
    }
    *this = std::move(loaded);
    return true;
}

bool DialogLayout::Save(const std::string& path) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    // LinkEndChild passes ownership of each new node to its parent, so the document frees the
    // whole tree.
    auto* root = new TiXmlElement(kRootName);
    root->SetAttribute("chatHeight", chatHeight);
    for (const std::wstring& tab : pinnedChatTabs)
    {
        auto* pinned = new TiXmlElement(kPinnedElement);
        pinned->SetAttribute("name", WideToUtf8(tab).c_str());
        root->LinkEndChild(pinned);
    }
    for (const auto& [name, rect] : dialogs)
    {
        auto* dialog = new TiXmlElement("dialog");
        dialog->SetAttribute("name", name.c_str());
        dialog->SetAttribute("x1", rect.x1);
        dialog->SetAttribute("y1", rect.y1);
        dialog->SetAttribute("x2", rect.x2);
        dialog->SetAttribute("y2", rect.y2);
        root->LinkEndChild(dialog);
    }
    document.LinkEndChild(root);
    return ReplaceFileWithXml(document, path);
}

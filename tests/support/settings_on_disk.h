// Reading an attribute of a settings file as it is on disk: of its "config" element, or of the game
// window's "device" element (the second).
#pragma once

#include <tinyxml.h>

#include <string>

inline std::string SettingOnDisk(const std::string& path, const char* key, bool device = false)
{
    TiXmlDocument file(path.c_str());
    if (!file.LoadFile())
        return "<no file>";
    const TiXmlElement* element = file.FirstChildElement("config");
    if (element != nullptr && device)
    {
        element = element->FirstChildElement("device");
        element = element != nullptr ? element->NextSiblingElement("device") : nullptr;
    }
    const char* value = element != nullptr ? element->Attribute(key) : nullptr;
    return value != nullptr ? value : "<none>";
}

/*
 * Turns parsed XML into registered declarations. The document walk hands each matching element to
 * the builder, which packs the text of its children into one key/value blob and passes that to the
 * registry. Elements go in one at a time in document order, so a later declaration replaces the
 * bytes of an earlier one with an equal name.
 */
#include "core/decls/declaration_files.h"

#include "core/byte_buffer.h"
#include "core/decls/declaration_registry.h"

#include <tinyxml.h>

namespace decls
{

int LoadDeclarationsXml(DeclarationRegistry& registry, const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement("declarations");
    if (root == nullptr)
        return -1;
    int count = 0;
    for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        const std::string& tag = element->ValueStr();
        if ((tag == "declaration" || tag == "effectdecl") && AddDeclarationElement(registry, *element))
            ++count;
    }
    return count;
}

bool AddDeclarationElement(DeclarationRegistry& registry, const TiXmlElement& declaration)
{
    uint8_t storage[8192];
    ByteBuffer blob(storage, sizeof(storage));
    for (const TiXmlElement* entry = declaration.FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
    {
        // Only a first child that is text makes an entry: an empty element, or one that opens with
        // a nested element, is passed over.
        const TiXmlNode* first = entry->FirstChild();
        const TiXmlText* text = first != nullptr ? first->ToText() : nullptr;
        if (text == nullptr)
            continue;
        const std::string& key = entry->ValueStr();
        const std::string& value = text->ValueStr();
        blob.AppendEntry(key.data(), static_cast<uint32_t>(key.size()), value.data(),
                         static_cast<uint32_t>(value.size()));
    }
    if (blob.Length() == 0)
        return false;
    registry.Add(blob.Bytes());
    return true;
}

} // namespace decls

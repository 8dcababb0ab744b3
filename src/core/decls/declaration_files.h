// Declaration files: XML documents whose "declarations" element holds "declaration" (or "effectdecl")
// elements; each child element of a declaration is one entry, its tag the key and its text the value.
#pragma once

class DeclarationRegistry;
class TiXmlDocument;
class TiXmlElement;

namespace decls
{

// Registers every declaration of the document; -1 when it has no "declarations" element, otherwise the
// number of declaration elements that yielded at least one entry.
int LoadDeclarationsXml(DeclarationRegistry& registry, const TiXmlDocument& document);
// Builds the blob of one declaration element and registers it (when it is named); true when the blob
// holds at least one entry, registered or not.
bool AddDeclarationElement(DeclarationRegistry& registry, const TiXmlElement& declaration);

} // namespace decls

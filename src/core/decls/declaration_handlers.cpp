/*
 * Finds the class handler that serves a declaration blob. The registry first expands the blob,
 * which settles its class; the handler tree is then searched depth first until a class handler
 * recognises that class. For a blob that holds nested declarations, the entry is first picked by
 * its key.
 */
#include "core/decls/declaration_handlers.h"

#include <algorithm>
#include <cstring>

namespace decls
{

NamespaceHandler::NamespaceHandler(std::string_view name) : name_(name)
{
    // MatchesName compares bytes without folding, so "Effect" is kept as "effect" and the key
    // "Effect" does not match.
    std::transform(name_.begin(), name_.end(), name_.begin(), FoldKeyChar);
}

bool NamespaceHandler::AddChild(IDeclarationHandler* child)
{
    if (child == nullptr || std::find(children_.begin(), children_.end(), child) != children_.end() ||
        !child->MatchesName(name_.c_str(), static_cast<uint32_t>(name_.size())))
        return false;
    children_.push_back(child);
    return true;
}

bool NamespaceHandler::MatchesName(const char* key, uint32_t length) const
{
    // The length test keeps memcmp from being given a null key.
    return length == name_.size() && (length == 0 || std::memcmp(key, name_.data(), length) == 0);
}

ClassHandler* NamespaceHandler::FindHandler(const ExpandedDeclaration& declaration)
{
    for (IDeclarationHandler* child : children_)
    {
        if (ClassHandler* found = child->FindHandler(declaration))
            return found;
    }
    return nullptr;
}

ClassHandler* ClassHandler::FindHandler(const ExpandedDeclaration& declaration)
{
    const std::string_view declared = declaration.ClassName();
    // Null data means no class at all, which must not match a handler whose class name is empty.
    return declared.data() != nullptr && KeysEqual(declared, className_) ? this : nullptr;
}

ClassHandler* ExpandAndFind(IDeclarationHandler& handler, std::span<const uint8_t> blob,
                            ExpandedDeclaration* out)
{
    DeclarationRegistry* registry = GetDeclarationRegistry();
    if (registry == nullptr)
        return nullptr;
    ExpandedDeclaration scratch;
    ExpandedDeclaration& expanded = out != nullptr ? *out : scratch;
    if (!registry->Expand(blob, &expanded))
        return nullptr;
    return handler.FindHandler(expanded);
}

ClassHandler* FindInBlob(IDeclarationHandler& handler, std::span<const uint8_t> blob,
                         ExpandedDeclaration* out)
{
    ByteBuffer cursor = ByteBuffer::View(blob);
    while (cursor.NextEntry())
    {
        // The first accepted key decides: later entries are not tried even when this one finds no
        // handler.
        if (handler.MatchesName(cursor.Key(), cursor.KeyLength()))
            return ExpandAndFind(handler, {cursor.Value(), cursor.ValueLength()}, out);
    }
    return nullptr;
}

} // namespace decls

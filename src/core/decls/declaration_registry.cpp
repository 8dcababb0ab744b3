#include "core/decls/declaration_registry.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace decls
{
namespace
{

std::string_view KeyOf(const ByteBuffer& cursor)
{
    return {cursor.Key(), cursor.KeyLength()};
}

std::string_view ValueOf(const ByteBuffer& cursor)
{
    return {reinterpret_cast<const char*>(cursor.Value()), cursor.ValueLength()};
}

} // namespace

bool KeysEqual(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldKeyChar(x) == FoldKeyChar(y); });
}

std::size_t FoldedKeyHash::operator()(std::string_view key) const
{
    // FNV-1a over the folded bytes, so that keys equal under KeysEqual hash alike.
    uint64_t hash = 14695981039346656037ull;
    for (char c : key)
    {
        hash ^= static_cast<uint8_t>(FoldKeyChar(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

} // namespace decls

const ByteBuffer* DeclarationRegistry::Find(const char* name, int32_t length) const
{
    if (name == nullptr)
        return nullptr;
    const std::string key(name, length < 0 ? std::strlen(name) : static_cast<std::size_t>(length));
    const auto found = blobs_.find(key);
    return found == blobs_.end() ? nullptr : found->second.get();
}

bool DeclarationRegistry::Add(std::span<const uint8_t> blob)
{
    ByteBuffer cursor = ByteBuffer::View(blob);
    while (cursor.NextEntry())
    {
        if (decls::KeysEqual(decls::KeyOf(cursor), "name"))
        {
            const std::string_view name = decls::ValueOf(cursor);
            if (name.empty())
                return false;
            Insert(blob, name.data(), static_cast<int32_t>(name.size()));
            return true;
        }
    }
    return false;
}

bool DeclarationRegistry::Insert(std::span<const uint8_t> blob, const char* name, int32_t nameLength)
{
    if (blob.data() == nullptr || name == nullptr || nameLength < 0)
        return false;
    const std::string key(name, static_cast<std::size_t>(nameLength));
    auto& stored = blobs_[key];
    const bool replaced = stored != nullptr;
    if (!replaced)
        stored = std::make_unique<ByteBuffer>();
    // The blob may lie in this entry's own storage (a registered blob inserted again): Append copies out
    // of its own storage safely. The object, which Find handed out, stays the same.
    stored->Clear();
    stored->Append(blob);
    return replaced;
}

bool DeclarationRegistry::Expand(std::span<const uint8_t> blob, decls::ExpandedDeclaration* out)
{
    uint8_t scratchStorage[4096];
    std::optional<ByteBuffer> scratch;
    ByteBuffer& expansion =
        out != nullptr ? out->buffer_ : scratch.emplace(scratchStorage, sizeof(scratchStorage));
    if (out != nullptr)
    {
        out->class_ = nullptr;
        out->classLength_ = 0;
    }
    // The declaration is registered from its copy in the expansion: the caller's bytes may be the
    // registered blob that the registration replaces, or lie in storage that appending moved.
    const uint32_t ownStart = expansion.Length();
    expansion.Append(blob);
    const auto ownBytes = [&] { return expansion.Bytes().subspan(ownStart, blob.size()); };

    // The class is kept as an offset: appending parents may move the expansion's storage.
    std::optional<uint32_t> classOffset;
    uint32_t classLength = 0;
    std::vector<const ByteBuffer*> parents;
    bool overflow = false;
    bool named = false;
    for (;;)
    {
        const std::size_t knownParents = parents.size();
        expansion.Rewind();
        while (expansion.NextEntry())
        {
            const std::string_view key = decls::KeyOf(expansion);
            const std::string_view value = decls::ValueOf(expansion);
            if (parents.empty() && !named && decls::KeysEqual(key, "name"))
            {
                Insert(ownBytes(), value.data(), static_cast<int32_t>(value.size()));
                named = true;
            }
            else if (decls::KeysEqual(key, "inherit"))
            {
                const ByteBuffer* parent = Find(value.data(), static_cast<int32_t>(value.size()));
                if (parent == nullptr)
                {
                    classOffset = static_cast<uint32_t>(expansion.Value() - expansion.Data());
                    classLength = expansion.ValueLength();
                }
                else if (std::find(parents.begin(), parents.end(), parent) != parents.end())
                {
                    continue;
                }
                else if (parents.size() == kMaxParents)
                {
                    overflow = true;
                    break;
                }
                else
                {
                    parents.push_back(parent);
                }
            }
        }
        if (parents.size() == knownParents)
            break;
        // The last found first; their own "inherit" entries are found by the next scan.
        for (std::size_t i = parents.size(); i-- > knownParents;)
            expansion.Append(parents[i]->Bytes());
    }
    expansion.Rewind();

    if (out != nullptr && classOffset)
    {
        out->class_ = reinterpret_cast<const char*>(expansion.Data()) + *classOffset;
        out->classLength_ = classLength;
    }
    return !overflow;
}

namespace
{
DeclarationRegistry* g_declarationRegistry = nullptr;
}

DeclarationRegistry* GetDeclarationRegistry()
{
    return g_declarationRegistry;
}

void SetDeclarationRegistry(DeclarationRegistry* registry)
{
    g_declarationRegistry = registry;
}

// Declarations as compact blobs of key/value entries (see ByteBuffer), the registry that keeps the
// blob of every known declaration by its "name" entry, and the expansion of a declaration with the
// entries of the declarations it inherits from.
#pragma once

#include "core/byte_buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

class DeclarationRegistry;

namespace decls
{

// Declaration keys and names match when they are equal after mapping "A".."Z" onto "a".."z"; no other
// byte is folded.
inline char FoldKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool KeysEqual(std::string_view a, std::string_view b);

struct FoldedKeyHash
{
    std::size_t operator()(std::string_view key) const;
};

struct FoldedKeyEqual
{
    bool operator()(std::string_view a, std::string_view b) const { return KeysEqual(a, b); }
};

// A declaration's own entries followed by those of every declaration it inherits from, and its class:
// the inherited name that no registered declaration carries.
class ExpandedDeclaration
{
public:
    ExpandedDeclaration() = default;
    virtual ~ExpandedDeclaration() = default;
    ExpandedDeclaration(const ExpandedDeclaration&) = delete;
    ExpandedDeclaration& operator=(const ExpandedDeclaration&) = delete;

    std::span<const uint8_t> Bytes() const { return buffer_.Bytes(); }
    // Empty (with no data) for a declaration that names no class.
    std::string_view ClassName() const { return {class_, classLength_}; }

private:
    friend class ::DeclarationRegistry;

    // Most expansions fit in the inline area; the buffer moves to the heap for larger ones.
    ByteBuffer buffer_{inline_, sizeof(inline_)};
    uint8_t inline_[1024];
    const char* class_ = nullptr;
    uint32_t classLength_ = 0;
};

} // namespace decls

class DeclarationRegistry
{
public:
    // Inheritance chains stop growing at this many distinct parents.
    static constexpr std::size_t kMaxParents = 64;

    // The blob registered under the name, or nothing. A negative length means the name is
    // zero-terminated. The pointer stays valid while the registry lives; replacing the declaration
    // changes the bytes it holds.
    const ByteBuffer* Find(const char* name, int32_t length = -1) const;
    // Registers the blob under the value of its first "name" entry; false, storing nothing, when there
    // is no such entry or its value is empty.
    bool Add(std::span<const uint8_t> blob);
    // Stores a copy of the blob under the name, replacing the bytes of a blob registered under an
    // equal name; true when one was replaced. A missing blob or name, or a negative length, stores
    // nothing and returns false.
    bool Insert(std::span<const uint8_t> blob, const char* name, int32_t nameLength);
    // Appends the expansion of the blob to out (when given) and sets out's class. Registers the blob
    // under its name when the name comes before any inheritance. False when more than kMaxParents
    // declarations are inherited; the first kMaxParents are expanded all the same.
    bool Expand(std::span<const uint8_t> blob, decls::ExpandedDeclaration* out = nullptr);

private:
    std::unordered_map<std::string, std::unique_ptr<ByteBuffer>, decls::FoldedKeyHash, decls::FoldedKeyEqual>
        blobs_;
};

// The client's one registry, published at start-up before the declaration files are loaded; nothing
// until then.
DeclarationRegistry* GetDeclarationRegistry();
void SetDeclarationRegistry(DeclarationRegistry* registry);

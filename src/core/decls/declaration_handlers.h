// The handler tree through which effect code finds the factory that serves a declaration: namespace
// handlers hold child handlers, class handlers answer for one declaration class.
#pragma once

#include "core/decls/declaration_registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace decls
{

class ClassHandler;

class IDeclarationHandler
{
public:
    virtual ~IDeclarationHandler() = default;
    // Does this handler accept an entry of this key.
    virtual bool MatchesName(const char* key, uint32_t length) const = 0;
    // The class handler that serves the declaration, or nothing.
    virtual ClassHandler* FindHandler(const ExpandedDeclaration& declaration) = 0;
};

// Accepts the key that equals its name exactly; names are kept in lower case, so keys must be written
// in lower case too. Does not own its children.
class NamespaceHandler : public IDeclarationHandler
{
public:
    explicit NamespaceHandler(std::string_view name);

    // False when the handler is already a child or does not accept this namespace's name.
    bool AddChild(IDeclarationHandler* child);

    bool MatchesName(const char* key, uint32_t length) const override;
    // The first answer of the children, in the order they were added.
    ClassHandler* FindHandler(const ExpandedDeclaration& declaration) override;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::vector<IDeclarationHandler*> children_;
};

// Serves the declarations of one class (compared as declaration keys are). Effect factories derive
// from it and add the operation that creates their effect.
class ClassHandler : public IDeclarationHandler
{
public:
    explicit ClassHandler(std::string_view className) : className_(className) {}

    bool MatchesName(const char*, uint32_t) const override { return true; }
    ClassHandler* FindHandler(const ExpandedDeclaration& declaration) override;

    const std::string& ClassName() const { return className_; }

private:
    std::string className_;
};

// Expands the blob (into out when given) through the process-wide registry and asks the handler for
// it; nothing when there is no registry or the expansion fails.
ClassHandler* ExpandAndFind(IDeclarationHandler& handler, std::span<const uint8_t> blob,
                            ExpandedDeclaration* out = nullptr);
// For the first entry of the blob whose key the handler accepts, ExpandAndFind of that entry's value
// (a nested declaration); nothing when no key is accepted.
ClassHandler* FindInBlob(IDeclarationHandler& handler, std::span<const uint8_t> blob,
                         ExpandedDeclaration* out = nullptr);

} // namespace decls

// The string table: display texts by id, with line breaks and numbered parameters. An id the table does
// not hold answers itself. Main thread only.
#pragma once

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrMap.h>
#include <irrString.h>

namespace irr::io
{
class IReadFile;
}

namespace qvgui
{

class IStringTableToken : public irr::IReferenceCounted
{
public:
    // 0 literal text, 1 parameter, 2 line break.
    virtual irr::s32 getKind() const = 0;
};

class TokenString : public IStringTableToken
{
public:
    explicit TokenString(irr::core::stringw text) : Text(std::move(text)) {}
    irr::s32 getKind() const override { return 0; }
    irr::core::stringw Text;
};

class TokenParam : public IStringTableToken
{
public:
    explicit TokenParam(irr::s32 number) : Number(number) {}
    irr::s32 getKind() const override { return 1; }
    // As written after "%": 1 names the first parameter.
    irr::s32 Number;
};

class TokenEndl : public IStringTableToken
{
public:
    irr::s32 getKind() const override { return 2; }
};

// One id and the tokens of its text, in text order; holds one reference to each token.
class StringTableEntry
{
public:
    StringTableEntry() = default;
    explicit StringTableEntry(irr::core::stringw id) : Id(std::move(id)) {}
    StringTableEntry(const StringTableEntry& other);
    StringTableEntry& operator=(const StringTableEntry& other);
    ~StringTableEntry();

    // Replaces the tokens by those of the text: "\n" is a line break, a backslash before any other
    // character keeps that character, "%" and digits name a parameter, and a "%" before anything else
    // is dropped.
    void tokenize(const irr::core::stringw& text);
    // The text with parameter n (from 1) put in where it is named; a number outside the list puts in
    // nothing.
    irr::core::stringw compose(const irr::core::array<irr::core::stringw>& parameters) const;

    irr::core::stringw Id;
    irr::core::array<IStringTableToken*> Tokens;

private:
    void dropTokens();
};

class StringTable : public irr::IReferenceCounted
{
public:
    // Reads a strings file: the "string" children of its first "strings" element, each with an "id" and
    // a text; the first definition of an id wins. False when the file does not parse or has no "strings"
    // element. Entries already held stay.
    bool load(irr::io::IReadFile* file);

    // The text of the id with the pending parameters put in, or the id itself when the table does not
    // hold it. Either way the pending parameters are emptied.
    irr::core::stringw getString(const irr::core::stringw& id);

    // Filled by a caller before a lookup.
    irr::core::array<irr::core::stringw> PendingParameters;

private:
    irr::core::map<irr::core::stringw, StringTableEntry> Entries;
};

} // namespace qvgui

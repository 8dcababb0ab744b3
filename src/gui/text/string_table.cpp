/*
 * Turns the XML strings file into entries of tokens once, so that a lookup only joins pieces. load
 * widens each id and text, tokenize cuts the text into literals, parameters and line breaks, and
 * getString has compose put them together with the pending parameters. Tokens are reference
 * counted and shared between copies of an entry, so copying an entry does not copy its tokens.
 * Callers fill the pending parameters before each lookup, because the lookup empties them.
 */
#include "gui/text/string_table.h"

#include "gui/text/wide_text.h"

#include <IReadFile.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace qvgui
{

using irr::core::stringw;

StringTableEntry::StringTableEntry(const StringTableEntry& other) : Id(other.Id), Tokens(other.Tokens)
{
    // Copying the array copies only the pointers. Without a reference of its own, this entry's
    // destructor would drop the one that belongs to the other entry.
    for (irr::u32 i = 0; i < Tokens.size(); ++i)
        Tokens[i]->grab();
}

StringTableEntry& StringTableEntry::operator=(const StringTableEntry& other)
{
    if (this != &other)
    {
        // The new references are taken before the old ones are dropped, and the array is copied
        // only after dropTokens has emptied it, so no old pointer is overwritten with its
        // reference still held.
        for (irr::u32 i = 0; i < other.Tokens.size(); ++i)
            other.Tokens[i]->grab();
        dropTokens();
        Id = other.Id;
        Tokens = other.Tokens;
    }
    return *this;
}

StringTableEntry::~StringTableEntry()
{
    dropTokens();
}

void StringTableEntry::dropTokens()
{
    for (irr::u32 i = 0; i < Tokens.size(); ++i)
        Tokens[i]->drop();
    // The pointers go with their references; left in place, they would be dropped a second time by
    // the next tokenize or the destructor.
    Tokens.clear();
}

// For example, "50%% of %1" gives the literal "50", the literal "% of " and parameter 1; composed
// with "9" it reads "50% of 9".
void StringTableEntry::tokenize(const stringw& text)
{
    dropTokens();
    const irr::u32 end = text.size();
    irr::u32 at = 0;
    stringw literal;
    auto isSpecial = [](wchar_t c) { return c == L'%' || c == L'\\'; };
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    // The character at `at` is taken literally, with the run of ordinary characters after it.
    auto takeLiteral = [&]
    {
        // The first character is taken without a test, which is how an escaped "%" or backslash
        // gets into a literal; only the ones after it end the run.
        literal.append(text[at++]);
        while (at < end && !isSpecial(text[at]))
            literal.append(text[at++]);
        // A new token starts with one reference, which the entry takes over, so there is no grab
        // here.
        Tokens.push_back(new TokenString(literal));
        literal = L"";
    };
    // After a backslash: "n" is a line break, anything else is itself.
    auto escape = [&]
    {
        // A backslash that ends the text has nothing to escape and is dropped.
        if (at == end)
            return;
        if (text[at] == L'n')
        {
            ++at;
            Tokens.push_back(new TokenEndl());
        }
        else
        {
            takeLiteral();
        }
    };
    while (at < end)
    {
        const wchar_t c = text[at];
        if (c == L'\\')
        {
            ++at;
            escape();
        }
        else if (c == L'%')
        {
            ++at;
            if (at == end)
                break;
            if (isDigit(text[at]))
            {
                irr::s32 number = 0;
                while (at < end && isDigit(text[at]))
                    number = number * 10 + (text[at++] - L'0');
                Tokens.push_back(new TokenParam(number));
            }
            else if (text[at] == L'\\')
            {
                ++at;
                escape();
            }
            else
            {
                takeLiteral();
            }
        }
        else
        {
            takeLiteral();
        }
    }
}

stringw StringTableEntry::compose(const irr::core::array<stringw>& parameters) const
{
    stringw out;
    for (irr::u32 i = 0; i < Tokens.size(); ++i)
    {
        // The kind decides the static_cast below, so a new token class needs a number of its own
        // and a case here.
        switch (Tokens[i]->getKind())
        {
        case 0:
            out += static_cast<const TokenString*>(Tokens[i])->Text;
            break;
        case 1:
        {
            const irr::s32 n = static_cast<const TokenParam*>(Tokens[i])->Number;
            // The test for 1 comes first because the cast would turn a negative number into a
            // large unsigned one; it also keeps n - 1 from going below 0 for "%0".
            if (n >= 1 && static_cast<irr::u32>(n) <= parameters.size())
                out += parameters[n - 1];
            break;
        }
        case 2:
            out.append(L'\n');
            break;
        }
    }
    return out;
}

bool StringTable::load(irr::io::IReadFile* file)
{
    if (!file)
        return false;
    std::string content(static_cast<std::size_t>(file->getSize()), '\0');
    file->seek(0);
    // Cut to the bytes really read; a negative count from a failed read is taken as none.
    content.resize(
        static_cast<std::size_t>(std::max<irr::s32>(file->read(content.data(), content.size()), 0)));

    TiXmlDocument document;
    document.Parse(content.c_str());
    // Nothing has been stored yet at this point, so a file that does not parse leaves the table as
    // it was.
    if (document.Error())
        return false;
    TiXmlElement* root = document.FirstChildElement("strings");
    if (!root)
        return false;
    for (TiXmlElement* element = root->FirstChildElement("string"); element;
         element = element->NextSiblingElement("string"))
    {
        // Only the first child counts: an element that is empty, or that starts with a comment or
        // another element, is skipped.
        const TiXmlNode* first = element->FirstChild();
        const TiXmlText* text = first ? first->ToText() : nullptr;
        const char* id = element->Attribute("id");
        if (!text || !id || !*id)
            continue;
        StringTableEntry entry(widen(id));
        entry.tokenize(widen(text->Value()));
        // The first definition of an id wins.
        if (!Entries.find(entry.Id))
            Entries.insert(entry.Id, entry);
    }
    return true;
}

stringw StringTable::getString(const stringw& id)
{
    auto* node = Entries.find(id);
    // An unknown id is returned as it stands, without being tokenized, so a "%1" in it stays.
    stringw text = node ? node->getValue().compose(PendingParameters) : id;
    PendingParameters.clear();
    return text;
}

} // namespace qvgui

/*
 * Holds three lists of client messages against each other: the catalogue, the packets of the
 * family test tables, and the table in the protocol document. The first test compares type
 * numbers; the second compares maps from type number to class name, so a renamed message fails
 * too.
 */
#include "net/client_messages/catalogue.h"

#include "wire_case.h"

#include <cxxabi.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <typeinfo>

namespace
{
std::string ClassName(const std::type_info& type)
{
    int status = 0;
    // The result is allocated with malloc, hence the free below. On failure it is null, which free
    // accepts, and the mangled name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::map<int, std::string> CatalogueByType()
{
    std::map<int, std::string> messages;
    ClientMessageCatalogue::ForEach([&]<typename Message>()
                                    { messages[Message::kType] = ClassName(typeid(Message)); });
    return messages;
}

// The rows "| type | `CSMname` | payload |" of the client message table in docs/protocol.md.
std::map<int, std::string> DocumentedByType()
{
    // The path is relative to the working folder. If the file cannot be opened, no rows are read
    // and the comparison fails.
    std::ifstream file("docs/protocol.md");
    std::map<int, std::string> rows;
    const std::regex row(R"(^\| (\d+) \| `(CSM\w+)` \|)");
    bool inSection = false;
    for (std::string line; std::getline(file, line);)
    {
        // Each second-level heading switches the section on or off, so matching rows elsewhere are
        // ignored.
        if (line.starts_with("## "))
            inSection = line == "## Client messages";
        std::smatch match;
        if (inSection && std::regex_search(line, match, row))
            rows[std::stoi(match[1])] = match[2];
    }
    return rows;
}
} // namespace

TEST(ClientMessageCatalogue, FamilyTablesCoverEveryMessage)
{
    // Its scrambling draws fresh parameters per send, so its own test decodes it instead of comparing bytes.
    std::set<int> tested{CSMSecureLogon::kType};
    for (const auto& cases : {ConnectionWireCases(), FlightWireCases(), ItemWireCases(), StationWireCases(),
                              SocialWireCases(), CharacterWireCases()})
        for (const WireCase& wireCase : cases)
            for (const ExpectedPacket& packet : wireCase.packets)
                tested.insert(packet.type);
    std::set<int> catalogued;
    for (const auto& [type, name] : CatalogueByType())
        catalogued.insert(type);
    EXPECT_EQ(tested, catalogued);
    // Two messages with the same number would share one map entry; the count then falls short of
    // kTypes and exposes them.
    EXPECT_EQ(catalogued.size(), ClientMessageCatalogue::kTypes.size());
}

TEST(ClientMessageCatalogue, ProtocolDocumentListsEveryMessageWithItsType)
{
    EXPECT_EQ(DocumentedByType(), CatalogueByType());
}

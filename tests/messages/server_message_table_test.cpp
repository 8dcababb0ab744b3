// The server message table of docs/protocol.md against the readers the client registers.
#include "messages/message_catalogue.h"
#include "net/dispatcher.h"
#include "net/sc_message.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace
{
// The rows "| type | name | `class` | ..." of the section "## Server messages", type to name.
std::map<int, std::string> DocumentedNames()
{
    std::ifstream file("docs/protocol.md");
    std::map<int, std::string> rows;
    const std::regex row(R"(^\| (\d+) \| (\S+) \| `(SCM\w+)` \|)");
    bool inSection = false;
    for (std::string line; std::getline(file, line);)
    {
        if (line.starts_with("## "))
            inSection = line == "## Server messages";
        std::smatch match;
        if (inSection && std::regex_search(line, match, row))
            rows[std::stoi(match[1])] = match[2];
    }
    return rows;
}
} // namespace

TEST(ServerMessageTable, TheProtocolDocumentListsEveryMessageTheClientReadsUnderItsName)
{
    InstallServerMessages();
    std::map<int, std::string> read;
    for (int type = 0; type < 256; ++type)
        if (FindServerMessageReader(static_cast<uint8_t>(type)) != nullptr)
        {
            const std::string name = MessageTypeName(static_cast<uint8_t>(type));
            read[type] = name.starts_with("Unknown:") ? "none" : name;
        }
    EXPECT_EQ(DocumentedNames(), read);
}

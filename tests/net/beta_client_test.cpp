// The beta-client marker: the first answer, taken from the working folder, stands for the rest of the run.
#include "net/protocol.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(BetaClient, TheFirstAnswerStandsEvenWhenTheMarkerFileComesLater)
{
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.File(""));
    const bool first = IsBetaClient();
    std::ofstream("betaclient") << "";
    const bool second = IsBetaClient();
    std::filesystem::current_path(before);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second) << "asked once per run";
}

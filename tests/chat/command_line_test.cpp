/*
 * Checks how a typed chat line is split into a mode, an error code and parameters, and what
 * happens when it is executed. The fixture registers probe commands whose names overlap on
 * purpose, then the tests either parse a line without running it or run it and compare the printed
 * lines. A probe notes the parameters of every run, which shows whether a line reached its command
 * at all.
 */
#include "chat_fixture.h"

namespace
{

// A command that keeps the parameters it was run with.
class Probe : public chat::ChatCommand
{
public:
    // With split -1 the text after the name is ignored, with 0 it becomes one parameter, and with
    // 1 a first word or quoted name is split off before the rest. A line with fewer parameters
    // than required ends in code 4.
    Probe(const wchar_t* name, int split, int required) : ChatCommand(name, L"probe")
    {
        splitCount = split;
        minCount = required;
        parameterNames = {L"who", L"what"};
    }
    // The parameters are copied as text, so they can be compared after the run is over. The 0
    // returned here is what Run reports for a good line.
    int Execute(const chat::ChatCommandParams& parameters) override
    {
        runs.emplace_back();
        for (int i = 0; i < parameters.Count(); ++i)
            runs.back().push_back(parameters[i]);
        return 0;
    }
    std::vector<std::vector<std::wstring>> runs;
};

class CommandLineTest : public ChatTest
{
protected:
    CommandLineTest()
    {
        for (Probe* probe : {help_, hello_, ap_, apple_, pair_, none_})
            chat::ChatCommands::Get()->Register(probe);
        // The table owns the probes now; the default command stays "say" (All is writable).
        chat_->FocusChannel(L"All");
    }
    // Parsed only: mode, code and the parameters.
    std::tuple<int, int, std::vector<std::wstring>> Parse(const std::wstring& line)
    {
        chat::ChatCommandLine record;
        const int code = chat_->ParseCommandLine(line, record);
        // The returned code and the one stored in the record must agree, for good and bad lines
        // alike.
        EXPECT_EQ(code, record.error);
        std::vector<std::wstring> parameters;
        for (int i = 0; i < record.parameters.Count(); ++i)
            parameters.push_back(record.parameters[i]);
        return {record.mode, code, parameters};
    }
    // "zhelp" and "zhello" share the start "zhel", which makes short forms ambiguous. "zap" is
    // both a full name and the start of "zapple", so it shows that a full match wins.
    Probe* help_ = new Probe(L"zhelp", -1, -1);
    Probe* hello_ = new Probe(L"zhello", -1, -1);
    Probe* ap_ = new Probe(L"zap", 0, 0);
    Probe* apple_ = new Probe(L"zapple", 0, 0);
    Probe* pair_ = new Probe(L"zpair", 1, 2);
    Probe* none_ = new Probe(L"znone", -1, -1);
};

using Params = std::vector<std::wstring>;

} // namespace

TEST_F(CommandLineTest, ModesCodesAndParametersOfTypedLines)
{
    // Mode 1 is plain text, 2 a command line, 3 a line with an unknown name kept whole, 4 a line
    // starting with "&" and 5 an ambiguous short name. "/zhel" fits two probes and gives code 2,
    // while "/ZHELL" fits only "zhello". Blanks around parameters are trimmed, but U+00A0 does not
    // separate words.
    const struct
    {
        std::wstring line;
        int mode;
        int code;
        Params parameters;
    } cases[] = {
        {L"  hello all", 1, 0, {L"hello all"}},
        {L"", 1, 0, {}},
        {L"&squad go", 4, 0, {L"&squad go"}},
        {L"/", 2, 3, {}},
        {L"/ x", 2, 3, {}},
        {L"/zhe", 5, 2, {}},
        {L"/zhel", 5, 2, {}},
        {L"/ZHELL", 2, 0, {}},
        {L"/zHeLp ignored words", 2, 0, {}},
        {L"/zap x", 2, 0, {L"x"}},
        {L"/zapp  x ", 2, 0, {L"x"}},
        {L"/zpair Bob  hello there ", 2, 0, {L"Bob", L"hello there"}},
        {L"/zpair \"Mary Ann\" hi", 2, 0, {L"Mary Ann", L"hi"}},
        {L"/zpair Bob", 2, 4, {L"Bob"}},
        {L"/zpair \"Mary hi", 2, 6, {}},
        {L"/zpair \"\" hi", 2, 5, {L"", L"hi"}},
        {L"/zpair a\u00A0b c", 2, 0, {L"a\u00A0b", L"c"}},
        {L"/mc 1", 3, 0, {L"/mc 1"}},
    };
    for (const auto& one : cases)
        EXPECT_EQ(Parse(one.line), std::make_tuple(one.mode, one.code, one.parameters))
            << std::string(one.line.begin(), one.line.end());
}

TEST_F(CommandLineTest, ALongNameIsReadByItsFirst256CharactersAndTheRestBeginsTheText)
{
    // Three letters and 253 more make exactly 256. Until a command of that name exists the line is
    // unknown and stays whole. Once it is registered, "tail word" is left as its text although no
    // blank stands before it.
    const std::wstring name = L"zap" + std::wstring(253, L'p');
    EXPECT_EQ(Parse(L"/" + name + L"tail word"), std::make_tuple(3, 0, Params{L"/" + name + L"tail word"}));
    auto* longCommand = new Probe(name.c_str(), 0, 0);
    chat::ChatCommands::Get()->Register(longCommand);
    EXPECT_EQ(Parse(L"/" + name + L"tail word"), std::make_tuple(2, 0, Params{L"tail word"}));
}

TEST_F(CommandLineTest, ExecutingPrintsTheParsersErrorsInRedAndRunsOnlyAGoodLine)
{
    // Five bad lines print six messages, because a missing parameter adds the command's syntax
    // line after its error.
    EXPECT_EQ(Run(L"/zhe"), 2);
    EXPECT_EQ(Run(L"/"), 3);
    EXPECT_EQ(Run(L"/zpair Bob"), 4);
    EXPECT_EQ(Run(L"/zpair \"\" x"), 5);
    EXPECT_EQ(Run(L"/zpair \"x"), 6);
    EXPECT_EQ(Run(L"/zpair Bob hi"), 0);
    const uint32_t red = chat::kParserRed;
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{
                           {"", red, L"\"/zhe\" matches more than one command. Please use more letters."},
                           {"", red, L"Error: missing command name."},
                           {"", red, L"Error: zpair requires at least 2 parameter(s)."},
                           {"", red, L"Syntax: /zpair <who> <what>"},
                           {"", red, L"Error: empty parameter."},
                           {"", red, L"Error: missing closing quote."}}));
    // One entry proves that none of the bad zpair lines above reached Execute.
    EXPECT_EQ(pair_->runs, std::vector<Params>{(Params{L"Bob", L"hi"})});
}

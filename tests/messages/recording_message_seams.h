// Recording stand-ins for the seams the text, player and feedback messages call (the chat, sounds and music,
// markers, floating texts, order feedback, the window's attention): each call becomes one line of the
// harness's call list. The harness empties the hooks when it goes.
#pragma once

#include "messages/message_hooks.h"
#include "model/objects/space_object.h"
#include "support/message_harness.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace recording_seams
{
// Each wide character is cut down to one char, so ASCII text comes through unchanged while
// anything wider loses its upper bits: the character 0x20AC becomes the single byte 0xAC. Texts
// and names compared through the call list therefore need to stay within ASCII.
inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The colour is padded to eight upper-case digits, so 0xFF00 reads "0000FF00" and expected lines
// must spell out the leading zeros. The buffer has room for the eight digits and the terminating
// null.
inline std::string Hex(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

// The names the recording chat ignores.
inline std::set<std::wstring>& IgnoredNames()
{
    // The static lives until the process ends, and because the function is inline the test sources
    // share one set. A name put in by one test stays until something clears it.
    static std::set<std::wstring> names;
    return names;
}
} // namespace recording_seams

// A chat model (lines as "chat", "channel" and "focused"), the sound and music, the window's attention, the
// markers, the floating texts and the order feedback.
inline void InstallRecordingMessageSeams()
{
    using namespace recording_seams;
    // Without this, a name ignored by an earlier test would still silence its speaker here. A test
    // must add its own names after this call, not before it.
    IgnoredNames().clear();
    // This has to be a reference: the assignments below change the hooks the message handlers
    // call, where a copy would leave those untouched.
    ServerMessageHooks& hooks = GetServerMessageHooks();
    hooks.addChatLine = [](const std::wstring& channel, uint32_t colour, const std::wstring& text)
    { MessageHarness::RecordCall("chat " + Narrow(channel) + " " + Hex(colour) + " " + Narrow(text)); };
    hooks.addChannelLine = [](const std::wstring& channel, const std::wstring& speaker,
                              std::optional<uint32_t> colour, const std::wstring& text)
    {
        // A missing colour is written as "standard", which keeps it apart from an explicit colour
        // of zero, written "00000000". A line without a colour reads, for example, "channel Trade
        // <Pilot> standard hello".
        MessageHarness::RecordCall("channel " + Narrow(channel) + " <" + Narrow(speaker) + "> " +
                                   (colour ? Hex(*colour) : std::string("standard")) + " " + Narrow(text));
    };
    hooks.addFocusedChannelLine = [](uint32_t colour, const std::wstring& text)
    { MessageHarness::RecordCall("focused " + Hex(colour) + " " + Narrow(text)); };
    // This hook answers a question and records nothing, so asking it never adds a line to the
    // expected calls. The whole name must match exactly, including upper and lower case.
    hooks.isChatIgnored = [](const std::wstring& name) { return IgnoredNames().count(name) != 0; };
    hooks.flashGameWindow = [] { MessageHarness::RecordCall("flash"); };
    hooks.playEffectSound =
        [](const std::string& name, float volume, std::optional<std::array<float, 3>> position)
    {
        std::ostringstream call;
        // The stream's default format applies: a volume of 1 reads "1" and 0.5 reads "0.5", with
        // at most six significant digits.
        call << "sound " << name << " " << volume;
        // A sound without a position ends after its volume, so a test can tell it from one placed
        // at "0 0 0".
        if (position)
            call << " at " << (*position)[0] << " " << (*position)[1] << " " << (*position)[2];
        MessageHarness::RecordCall(call.str());
    };
    hooks.playMusicTrack = [](const std::string& track) { MessageHarness::RecordCall("music " + track); };
    hooks.selectMusicTrack = [](const std::string& track)
    { MessageHarness::RecordCall("select music " + track); };
    hooks.showFlatMarker = [](const FlatMarkerLook& look)
    {
        std::ostringstream call;
        // The second texture stands in quotes so that an empty name still shows, as ''. Tests
        // compare the whole line, so a change in the wording or order of these fields breaks their
        // expected strings.
        call << "marker at " << look.x << " " << look.y << " " << look.z << " colour " << Hex(look.colour)
             << " lifetime " << look.lifetime << " style " << look.style << " scale " << look.scale
             << " size " << look.size << (look.tilted ? " tilted" : " flat") << " texture " << look.texture
             << " second '" << look.secondTexture << "' follows " << look.followId;
        MessageHarness::RecordCall(call.str());
    };
    hooks.showFloatingText = [](SpaceObject& target, const std::wstring& text, const FloatingTextLook& look)
    {
        std::ostringstream call;
        // The target is written by its id while the call runs, so the recorded line stays valid
        // after the object is gone.
        call << "float over " << target.m_id << " '" << Narrow(text) << "' colour " << look.colourIndex
             << " lifetime " << look.lifetime << " scale " << look.scale << " height " << look.heightOffset
             << " style " << look.style << " rise " << look.riseDistance;
        MessageHarness::RecordCall(call.str());
    };
    hooks.updateOrderFeedback = [](int32_t id, int8_t feedback, int8_t orderKind, int32_t x, int32_t y,
                                   int32_t targetId, const std::string& first, const std::string& second)
    {
        std::ostringstream call;
        // An int8_t would be streamed as a character, so both are widened to int first: a feedback
        // of 3 is then written as the digit 3 and not as a control character.
        call << "feedback " << id << " " << int{feedback} << " kind " << int{orderKind} << " at " << x << " "
             << y << " target " << targetId << " '" << first << "' '" << second << "'";
        MessageHarness::RecordCall(call.str());
    };
}

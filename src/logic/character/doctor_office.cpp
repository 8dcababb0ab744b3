/*
 * Holds the pieces of the doctors' operation that need code: the confirmation question, the random
 * ending and the reading of a reset type. The functions keep no state, so they can be called in
 * any order.
 */
#include "logic/character/doctor_office.h"

#include "core/fast_random.h"
#include "services/message_box.h"

#include <cwchar>

namespace doctor
{

const char* const kCannotAfford =
    "You were just starting to relax while wondering what took so long when suddenly the capsule starts to open "
    "up again. The doctor is standing over you looking grim and says: \"I'm sorry sir, but we did a credit check "
    "on you and it would seem that you can't quite afford this operation.\" \n\nHe frowns, \"This is "
    "bothersome, why would you waste our time? Did you think we wouldn't check? Now get out and don't ever come "
    "back again... unless you can afford it of course.\"";

bool PlayerConfirms(const std::wstring& question)
{
    MessageBoxRequest request;
    request.text = question;
    request.buttons = kMessageBoxYes | kMessageBoxNo;
    request.imageFile = "ui/dialogs/icon_questionmark.png";
    return ShowMessageBox(request) == kMessageBoxAnsweredYes;
}

const char* Epilogue(const char* vertigo, const char* forms)
{
    // Of the 100 remainders from 0 to 99, 16 give the forms ending (70 to 85), 14 the vertigo
    // ending (86 to 99) and the other 70 no ending.
    const int32_t roll = FastRandomNext() % 100;
    if (roll > 85)
        return vertigo;
    if (roll >= 70)
        return forms;
    return "";
}

uint8_t ResetTypeBits(const std::wstring& text)
{
    if (text.empty())
        return 0;
    // The mask wraps larger and negative numbers: "300" gives 44 (300 - 256) and "-1" gives 255.
    return static_cast<uint8_t>(static_cast<unsigned long>(std::wcstol(text.c_str(), nullptr, 10)) & 0xffu);
}

} // namespace doctor

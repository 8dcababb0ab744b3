// Prompts the server opens: a line of text or an amount of credits (type 42), a choice from a list (41) and
// an object's XML description to edit (57). The work is done in the readers; the answers go back later,
// from the prompt's own buttons.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

// Payload: kind (string), title (string), text (string), value (i32). Kinds "gift" and "takecash" ask for
// an amount of credits (the value is the other player's id); any other kind opens the modal text box with
// the title as its caption and the text to edit, and an OK answer sends CSMmadetextentry (kind, value,
// the text). Reading returns once the text box is closed.
class SCMtextentry : public SCmessage
{
public:
    explicit SCMtextentry(BufIn& in);

    static constexpr const char* kGift = "gift";
    static constexpr const char* kTakeCash = "takecash";

    std::string kind;
    std::string title;
    std::string text;
    int32_t value = 0;

private:
    void AskForText() const;
    void AskForCredits() const;
};

// Sends the answer of a credit prompt: kind and value of the prompt, the confirmed amount as decimal text.
// The prompt holds it and drops it when it closes, confirmed or not.
struct CreditSenderHelper
{
    int32_t value = 0;
    std::string kind;

    void OnQuantityEntered(bool accepted, uint64_t amount) const;
};

// Payload: handed whole, in a copy of its own, to the list window (GenericListSelectionManager), which
// reads it; without the window it is passed over. Either way the message counts as read to its end.
class SCMlistselection : public SCmessage
{
public:
    explicit SCMlistselection(BufIn& in);
};

// Payload: object id (i32), XML text (string). Opens the entry dialog ("Spaceobject Xml", 15 lines, 700
// wide) on the text, answering to the entry manager's named slot kOkSlot; its OK sends CSMsetsobxml with the
// edited text for the latest object asked for, once. One edit at a time: a second message takes over the
// first's edit.
class SCMsobxml : public SCmessage
{
public:
    explicit SCMsobxml(BufIn& in);

    // The editor's OK (the entry manager's slot kOkSlot).
    static void AnswerEdit(const std::wstring& text);

    static constexpr const char* kCaption = "Spaceobject Xml";
    static constexpr const char* kOkSlot = "XmlSobEditOk";
    static constexpr int32_t kLines = 15;
    static constexpr int32_t kWidth = 700;
};

// The messages around the login screen: its log lines, the server closing the connection, the answers to
// account creation and referral, the news, and web pages to open. Texts are widened byte by byte before
// they reach the login manager or the chat. Each step that needs the login manager is skipped without it.
#pragma once

#include "net/sc_message.h"

#include <string>
#include <vector>

// "SC_openurl", payload: address. Opened (http and https only) unless empty.
class SCMopenurl : public SCmessage
{
public:
    explicit SCMopenurl(BufIn& in);
};

// "SC_connecttxtmsg", payload: text. A line of the login screen's log.
class SCMconnecttxtmsg : public SCmessage
{
public:
    explicit SCMconnecttxtmsg(BufIn& in);
};

// "SC_disconnect", payload: reason. The reason goes to the "Event" channel, the client returns to the
// login screen (logged out), and the login log says why.
class SCMdisconnect : public SCmessage
{
public:
    static constexpr const wchar_t* kLogPrefix = L"Server disconnected client. ";

    explicit SCMdisconnect(BufIn& in);
};

// "SC_openbrowser", payload: address. Handed to the opener even when empty (which refuses it).
class SCMopenbrowser : public SCmessage
{
public:
    explicit SCMopenbrowser(BufIn& in);
};

// "SC_guestcreated", payload: two texts, kept and not used. Guests are not supported.
class SCMguestcreated : public SCmessage
{
public:
    static constexpr const wchar_t* kDisabled = L"Guest support is disabled";

    explicit SCMguestcreated(BufIn& in) : first(in.ReadString()), second(in.ReadString()) {}
    void Action() override;

    std::string first;
    std::string second;
};

// "SC_accountcreated", no payload. Logs in with the new account: with the form's name and password, or in
// Steam mode with the new account's name through a Steam login (the name joins the linked accounts).
class SCMaccountcreated : public SCmessage
{
public:
    explicit SCMaccountcreated(BufIn&) {}
    void Action() override;
};

// "SC_refer", payload: referral id ("None" when empty). Opens the new-account form.
class SCMrefer : public SCmessage
{
public:
    explicit SCMrefer(BufIn& in) : referral(in.ReadString()) {}
    void Action() override;

    std::string referral;
};

// "SC_sendnews", payload: pairs of headline and body until the payload ends.
class SCMsendnews : public SCmessage
{
public:
    explicit SCMsendnews(BufIn& in);
    void Action() override;

    std::vector<std::string> headlines;
    std::vector<std::string> bodies;
};

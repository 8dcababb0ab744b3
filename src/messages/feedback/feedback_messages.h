// Short-lived things in the 3D view and feedback for the target display: "SC_visualindicatorposition" and
// "SC_visualindicatorattached" (a flat marker at a map position or on an object), "SC_floatingmsg" (a text
// rising over an object), "SC_rtsfeedback" (answers to orders given to selected objects) and
// "SC_targetoptions" (what the player's current target offers).
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Shows the text over the object (id 0: the docked base, else the player's ship), unless the text is empty,
// the object is missing or a player flies it whom the chat ignores. A colour index outside the skin's ten
// floating-text colours takes the first.
void ShowFloatingMessage(int32_t targetId, const std::string& text, int8_t colourIndex, double scale,
                         int32_t duration);

// The base of both marker messages. Payload: style (i8); lifetime (i32, ms; 0 or less: no limit); texture
// (string); colour (u32 ARGB); scale (f64); 8 bytes not used.
class SCMvisualindicator : public SCmessage
{
public:
    explicit SCMvisualindicator(BufIn& in);
    // A flat marker at (x, y, 0), following followId when it is not 0. A texture name that reaches outside
    // the data folder shows no marker.
    void Action() override;

protected:
    int8_t style_;
    int32_t lifetime_;
    std::string texture_;
    uint32_t colour_;
    double scale_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t followId_ = 0;
};

// Then x (i32), y (i32).
class SCMvisualindicatorPosition : public SCMvisualindicator
{
public:
    explicit SCMvisualindicatorPosition(BufIn& in);
};

// Then the followed object's id (i32); the marker stays at (0, 0, 0) and moves with that object.
class SCMvisualindicatorAttached : public SCMvisualindicator
{
public:
    explicit SCMvisualindicatorAttached(BufIn& in);
};

// Payload: target id (i32; 0: the docked base or the player's ship); text (string); then as far as the
// payload goes colour index (i8, 0), scale (f64, 1.0) and duration (i32, ms, 2000).
class SCMfloatingmsg : public SCmessage
{
public:
    explicit SCMfloatingmsg(BufIn& in);
    void Action() override;

private:
    int32_t targetId_;
    std::string text_;
    int8_t colourIndex_ = 0;
    double scale_ = 1.0;
    int32_t duration_ = 2000;
};

// Payload: count n (u8); n object ids (i32); feedback (i8); order kind (i8); first and second text
// (string); target object id (i32); x (i32); y (i32).
class SCMrtsfeedback : public SCmessage
{
public:
    explicit SCMrtsfeedback(BufIn& in);
    // Each id once, in ascending order, takes the feedback.
    void Action() override;

private:
    std::set<int32_t> ids_;
    int8_t feedback_;
    int8_t orderKind_;
    std::string firstText_;
    std::string secondText_;
    int32_t targetId_;
    int32_t x_;
    int32_t y_;
};

// Payload: object id (i32); then pairs of key and caption (string each) while more than one byte remains.
class SCMtargetoptions : public SCmessage
{
public:
    explicit SCMtargetoptions(BufIn& in);
    // The object's options become the message's; a shown panel stops waiting and lays its buttons out.
    void Action() override;

private:
    int32_t id_;
    std::vector<std::pair<std::string, std::string>> options_;
};

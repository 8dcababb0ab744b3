// What the game options ask of the chat window: the background shade of its frame, from 0 to 1.
#pragma once

class IChatFrameShade
{
public:
    virtual void setChatShade(float shade) = 0;

protected:
    ~IChatFrameShade() = default;
};

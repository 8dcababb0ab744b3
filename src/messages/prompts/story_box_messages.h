// A story in pages for the story box (type 153), and a blocking box with the server's text (type 189).
#pragma once

#include "net/sc_message.h"

#include <string>
#include <vector>

// Payload: page count (i32), then that many pages (string). The box shows the first page, the previous
// button hidden and the next one while there are more pages. A story without pages leaves the box closed.
class SCMStoryBox : public SCmessage
{
public:
    explicit SCMStoryBox(BufIn& in);
    void Action() override;

    std::vector<std::string> pages;
};

// Payload: text (string), shown at once in a modal box with an OK button and no caption; reading returns
// once the box is closed.
class SCMModalMsg : public SCmessage
{
public:
    explicit SCMModalMsg(BufIn& in);
};

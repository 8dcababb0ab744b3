// The questions item lists ask before an action that cannot be taken back. Each answers true only for an
// explicit Yes: a box closed without a button (or shown before the GUI) goes no further.
#pragma once

#include <string>
#include <vector>

class Item;

// Asks Yes or No with the caption, text and style.
bool ConfirmYes(const std::wstring& caption, const std::wstring& text, int32_t style);

// Whether tossing the items is weighty: a mission item, an equipped item or 100000 credits' worth.
bool WeightyToss(const std::vector<Item*>& items);

// "Toss item(s)?" about the items (one by name, several by count).
bool ConfirmToss(const std::vector<Item*>& items);

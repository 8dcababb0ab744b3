// The questions item lists ask before an action that cannot be taken back. Each answers true only for an
// explicit Yes: a box closed without a button (or shown before the GUI) goes no further.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Item;

// Asks Yes or No with the caption, text and style.
bool ConfirmYes(const std::wstring& caption, const std::wstring& text, int32_t style);

// Whether tossing the items is weighty: a mission item, an equipped item or 100000 credits' worth.
bool WeightyToss(const std::vector<Item*>& items);

// "Toss item(s)?" about the items (one by name, several by count).
bool ConfirmToss(const std::vector<Item*>& items);

// "Are you sure you want to dissolve the following items?" with one line per item that can be dissolved
// (not equipped, dissolvable); those items' (id, quantity) go to listed. The box shows even when none can.
bool ConfirmDissolve(const std::vector<Item*>& items, std::vector<std::pair<int32_t, int32_t>>& listed);

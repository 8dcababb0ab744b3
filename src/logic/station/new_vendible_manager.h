// The vendor price dialog ("newVendibleDialog"): a station owner's buy and sell prices and the three limits
// of one good, sent with the good's id when OK is pressed. The server checks the values.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>

class NewVendibleManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "NewVendibleManager";
    static constexpr const char* kDialog = "newVendibleDialog";

    static const qvgui::WindowDeclaration& Window();

    explicit NewVendibleManager(qvgui::BindingRegistry& registry);
    ~NewVendibleManager() override;
    NewVendibleManager(const NewVendibleManager&) = delete;
    NewVendibleManager& operator=(const NewVendibleManager&) = delete;

    // Shows the good's values in the dialog, which its opener has just shown.
    void Open(const std::string& goodName, int64_t buyPrice, int64_t sellPrice, int32_t buyMaximum,
              int32_t sellMaximum, int32_t makeMaximum, int32_t goodId);

    // Named slots: OK sends; each edit box stores its number.
    void VendibleOk();
    void VendibleBuy(const irr::core::stringw& text);
    void VendibleSell(const irr::core::stringw& text);
    void VendibleBuyMax(const irr::core::stringw& text);
    void VendibleSellMax(const irr::core::stringw& text);
    void VendibleMakeMax(const irr::core::stringw& text);

private:
    qvgui::WindowKit kit_;
    int64_t buyPrice_ = 0;
    int64_t sellPrice_ = 0;
    int32_t buyMaximum_ = 0;
    int32_t sellMaximum_ = 0;
    int32_t makeMaximum_ = 0;
    int32_t goodId_ = 0;
};

// A typed number: "," removed, leading blanks and one sign allowed, read up to the first other character
// (0 without digits), held at the type's limits instead of overflowing.
int64_t ParseTypedInt64(const irr::core::stringw& text);
int32_t ParseTypedInt32(const irr::core::stringw& text);

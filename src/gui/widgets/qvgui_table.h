// The toolkit's multi-column table: a header of named columns over rows of cells (text, colour, icon, sort
// value, the caller's pointer) with a user-data text per row. Windows hand it whole lists of shared rows
// through the named slot "setAll" or fill it through the text slots; it sorts by column, keeps a single or multiple
// selection, draws through the skin and reports the user's changes to its parent and through seventeen
// named signals. Row indexes count visible rows only: removed rows stay in the list, hidden, until the next
// refill.
#pragma once

#include "gui/text/kept_text.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_list_keys.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <SColor.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <vector>

namespace irr
{
class IOSOperator;
namespace gui
{
class IGUIFont;
}
} // namespace irr

namespace qvgui
{

class QVGUIEnvironment;
class QVGUIScrollBar;
class QVGUISpriteBank;
class QVGUITable;

struct QVGUITableCell
{
    stringw text;
    // Used instead of text by a clipboard copy when set and not empty.
    std::optional<stringw> copyText;
    // The text cut to the column's width, drawn instead of text; none while the text fits. Derived by the
    // table.
    std::optional<stringw> brokenText;
    // The table's last measure of the text, kept so that an unchanged text is not measured again.
    struct Measure
    {
        stringw text;
        const void* font = nullptr;
        s32 width = 0;
        // The column width brokenText was cut for.
        std::optional<u32> brokenFor;
    };
    mutable std::optional<Measure> measure;
    irr::video::SColor color{0xFFFFFFFF};
    // Numeric ordering key; -1 for none.
    s32 sortValue = -1;
    // Sprite of the table's icon bank; -1 for none.
    s32 icon = -1;
    // The caller's; never owned.
    void* data = nullptr;
};

class IQVGUITable : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual bool isHorizontalScrolling() const = 0;
    virtual bool isVerticalScrolling() const = 0;
    virtual void setHorizontalScrolling(bool on) = 0;
    virtual void setVerticalScrolling(bool on) = 0;
    virtual bool isSelectionPending() const = 0;
    virtual void setSelectionPending(bool on) = 0;
    virtual bool isMultiSelection() const = 0;
    virtual void setMultiSelection(bool on) = 0;
    virtual bool isKeyNavigation() const = 0;
    virtual void setKeyNavigation(bool on) = 0;
    virtual void addColumn(const wchar_t* caption, s32 index = -1) = 0;
    virtual void setColumnName(u32 column, const stringw& name) = 0;
    virtual void removeColumn(u32 column) = 0;
    virtual s32 getColumnCount() const = 0;
    virtual bool setActiveColumn(s32 column, bool doOrder = false, bool noSort = false) = 0;
    virtual s32 getActiveColumn() const = 0;
    virtual s32 getCurrentOrdering() const = 0;
    virtual void setColumnWidth(u32 column, u32 width) = 0;
    virtual u32 getColumnContentWidth(u32 column, bool withPadding, bool withHeader) const = 0;
    virtual void setResizableColumns(bool on) = 0;
    virtual bool hasResizableColumns() const = 0;
    virtual void autoSizeColumns(bool skip) = 0;
    virtual void setColumnOrdering(u32 column, s32 mode) = 0;
    virtual s32 getSelected() const = 0;
    virtual const std::set<s32>& getSelection() const = 0;
    virtual void setSelected(s32 row, bool notify = false, bool extend = false, bool toggle = false) = 0;
    virtual void setSelection(const std::set<s32>& rows, bool notify = false, bool extend = false,
                              bool toggle = false) = 0;
    virtual void selectAt(const irr::core::position2di& position, bool notify = false, bool extend = false,
                          bool toggle = false) = 0;
    virtual void setEnsureVisibleRow(s32 row) = 0;
    virtual s32 getRowAt(const irr::core::position2di& position) = 0;
    virtual s32 getRowCount() const = 0;
    virtual void addRows(u32 row, s32 count) = 0;
    virtual void setRowTexts(u32 row, const std::vector<stringw>& texts) = 0;
    virtual void setRowData(s32 row, const stringw& data) = 0;
    virtual stringw getRowData(s32 row) const = 0;
    virtual bool removeRows(s32 row, s32 count) = 0;
    virtual void clearRows() = 0;
    virtual void swapRows(s32 a, s32 b) = 0;
    virtual s32 findRowByData(const stringw& data) const = 0;
    virtual void setRowBackColor(s32 row, irr::video::SColor color) = 0;
    virtual void clearRowBackColor(s32 row) = 0;
    virtual void setCellText(u32 row, u32 column, const stringw& text, irr::video::SColor color) = 0;
    virtual void setCellTextDefaultColor(u32 row, u32 column, const stringw& text) = 0;
    virtual void setCellData(s32 row, s32 column, void* data) = 0;
    virtual void setCellColor(s32 row, s32 column, irr::video::SColor color) = 0;
    virtual void setRowColor(s32 row, irr::video::SColor color) = 0;
    virtual const wchar_t* getCellText(s32 row, s32 column) const = 0;
    virtual void* getCellData(s32 row, s32 column) const = 0;
    virtual void setCellIcon(s32 row, s32 column, s32 icon) = 0;
    virtual s32 getCellIcon(s32 row, s32 column) const = 0;
    virtual void setIconBank(const stringc& name) = 0;
    virtual void clear() = 0;
    virtual void setOverrideBgColor(irr::video::SColor color) = 0;
    virtual void clearOverrideBgColor() = 0;
    virtual void setDrawFlags(s32 flags) = 0;
    virtual s32 getDrawFlags() const = 0;
    virtual void setKeySearchColumn(s32 column) = 0;
};

class QVGUITable : public IQVGUITable
{
public:
    static constexpr s32 kType = 119;
    // Room beside the ordered column's caption for its ordering arrow.
    static constexpr s32 kOrderingArrowRoom = 12;

    // Column ordering modes and types, ordering directions and draw flags.
    enum OrderingMode
    {
        OrderNone = 0,
        OrderCustom = 1,
        OrderAscend = 2,
        OrderDescend = 3
    };
    enum OrderingType
    {
        TypeText = 0,
        TypeNumerical = 1,
        TypeFuzzyTime = 2,
        TypeReadableTime = 3
    };
    enum Direction
    {
        Unordered = 0,
        Ascending = 1,
        Descending = 2
    };
    enum DrawFlag
    {
        RowLines = 1,
        ColumnLines = 2,
        HighlightSelection = 4,
        NoHeader = 8
    };
    // The GUI event types a table sends its parent beside the engine's own.
    static constexpr irr::gui::EGUI_EVENT_TYPE kTableChanged = static_cast<irr::gui::EGUI_EVENT_TYPE>(24);
    static constexpr irr::gui::EGUI_EVENT_TYPE kHeaderChanged = static_cast<irr::gui::EGUI_EVENT_TYPE>(25);
    static constexpr irr::gui::EGUI_EVENT_TYPE kSelectedAgain = static_cast<irr::gui::EGUI_EVENT_TYPE>(26);
    // Wheel notches within this time speed the wheel up.
    static constexpr std::int64_t kWheelBurstMs = 200;

    struct Row
    {
        explicit Row(u32 cellCount = 0);
        explicit Row(QVGUITable* table);

        void addCell(const QVGUITableCell& cell);
        void insertCell(u32 index, const QVGUITableCell& cell);
        std::vector<QVGUITableCell>::iterator cellAt(u32 index);

        std::vector<QVGUITableCell> cells;
        // The table the row is meant for: appending a cell reserves its column count first.
        QVGUITable* table = nullptr;
        stringw userData;
        bool useOverrideBackColor = false;
        irr::video::SColor overrideBackColor{0};
        // The table whose row-comparison hook orders this row.
        QVGUITable* orderingTable = nullptr;
        // The sender's mark that the row is selected; honoured on hand-over and re-ordering.
        bool selected = false;
        // False for a removed row: kept in the list, skipped by indexes, counts, drawing and saving.
        bool visible = true;
        // A sender that keeps the row may count its text changes here: handed over again with the count the
        // table last saw, the row's texts are taken as measured. 0 (never counted) has them compared.
        u32 textRevision = 0;
    };
    // Rows are shared: a window that keeps its rows hands the table the same rows again after changing
    // what changed, and the table measures again only the texts that changed. The table's own setters
    // change a copy when the row is still held by its sender.
    using RowPtr = std::shared_ptr<Row>;
    class RowList;

    struct Column
    {
        stringw name;
        bool hasTextColor = false;
        irr::video::SColor textColor{0xFFFFFFFF};
        u32 width = 0;
        s32 orderingMode = OrderNone;
        s32 orderingType = TypeText;
        // Repeated activation alternates ascending and descending.
        bool flipOrdering = false;
    };

    // The row-comparison hook: answers true when it decides, with its answer (a goes first) in result.
    using CompareRows = bool (*)(const Row& a, const Row& b, QVGUITable* table, bool& result);

    QVGUITable(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle,
               bool drawBack, bool multiSelection);
    ~QVGUITable() override;

    // --- IQVGUITable --------------------------------------------------------------------------------------
    bool isHorizontalScrolling() const override { return HorizontalScrolling; }
    bool isVerticalScrolling() const override { return VerticalScrolling; }
    void setHorizontalScrolling(bool on) override { HorizontalScrolling = on; }
    void setVerticalScrolling(bool on) override { VerticalScrolling = on; }
    bool isSelectionPending() const override { return SelectionPending; }
    void setSelectionPending(bool on) override { SelectionPending = on; }
    bool isMultiSelection() const override { return MultiSelection; }
    void setMultiSelection(bool on) override { MultiSelection = on; }
    bool isKeyNavigation() const override { return KeyNavigation; }
    void setKeyNavigation(bool on) override { KeyNavigation = on; }
    void addColumn(const wchar_t* caption, s32 index = -1) override;
    void setColumnName(u32 column, const stringw& name) override;
    void removeColumn(u32 column) override;
    s32 getColumnCount() const override { return static_cast<s32>(Columns.size()); }
    bool setActiveColumn(s32 column, bool doOrder = false, bool noSort = false) override;
    s32 getActiveColumn() const override { return ActiveColumn; }
    s32 getCurrentOrdering() const override { return CurrentOrdering; }
    void setColumnWidth(u32 column, u32 width) override;
    u32 getColumnContentWidth(u32 column, bool withPadding, bool withHeader) const override;
    void setResizableColumns(bool on) override { ResizableColumns = on; }
    bool hasResizableColumns() const override { return ResizableColumns; }
    void autoSizeColumns(bool skip) override;
    void setColumnOrdering(u32 column, s32 mode) override;
    s32 getSelected() const override;
    const std::set<s32>& getSelection() const override { return Selection; }
    void setSelected(s32 row, bool notify = false, bool extend = false, bool toggle = false) override;
    void setSelection(const std::set<s32>& rows, bool notify = false, bool extend = false,
                      bool toggle = false) override;
    void selectAt(const irr::core::position2di& position, bool notify = false, bool extend = false,
                  bool toggle = false) override;
    void setEnsureVisibleRow(s32 row) override;
    s32 getRowAt(const irr::core::position2di& position) override;
    s32 getRowCount() const override;
    void addRows(u32 row, s32 count) override;
    void setRowTexts(u32 row, const std::vector<stringw>& texts) override;
    void setRowData(s32 row, const stringw& data) override;
    stringw getRowData(s32 row) const override;
    bool removeRows(s32 row, s32 count) override;
    void clearRows() override;
    void swapRows(s32 a, s32 b) override;
    s32 findRowByData(const stringw& data) const override;
    void setRowBackColor(s32 row, irr::video::SColor color) override;
    void clearRowBackColor(s32 row) override;
    void setCellText(u32 row, u32 column, const stringw& text, irr::video::SColor color) override;
    void setCellTextDefaultColor(u32 row, u32 column, const stringw& text) override;
    void setCellData(s32 row, s32 column, void* data) override;
    void setCellColor(s32 row, s32 column, irr::video::SColor color) override;
    void setRowColor(s32 row, irr::video::SColor color) override;
    const wchar_t* getCellText(s32 row, s32 column) const override;
    void* getCellData(s32 row, s32 column) const override;
    void setCellIcon(s32 row, s32 column, s32 icon) override;
    s32 getCellIcon(s32 row, s32 column) const override;
    void setIconBank(const stringc& name) override;
    void clear() override;
    void setOverrideBgColor(irr::video::SColor color) override;
    void clearOverrideBgColor() override { UseOverrideBgColor = false; }
    bool hasOverrideBgColor() const { return UseOverrideBgColor; }
    void setDrawFlags(s32 flags) override { DrawFlags = flags; }
    s32 getDrawFlags() const override { return DrawFlags; }
    void setKeySearchColumn(s32 column) override { KeySearchColumn = column; }

    // --- the table's own ----------------------------------------------------------------------------------
    void updateContentWidths();
    void recalculateWidths();
    // Fills the cells of a row from the tokens starting at first, one per column.
    void setRowTextsFromTokens(s32 row, const std::vector<stringw>& tokens, u32 first);
    void setColumnOrderingType(const stringw& types);
    // Selects the visible row whose user data is key, or nothing when no row has it; nobody is told.
    void setSelectedData(const stringw& key);
    // Takes the rows out of the list (which is empty afterwards) and keeps the selection by index when the
    // row count did not change. The same rows handed over again in the same order cost only their changed
    // texts (see refreshSameRows).
    void setAll(RowList& rows);
    void refreshControls();
    void updateScrollBars();

    // --- the element's operations --------------------------------------------------------------------------
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    void setText(const stringw& text) override;
    using QVGUIElement::setText;
    void setUserData(const stringw& text) override;
    void setColor(const stringw& text) override;
    void setIcon(const stringw& text) override;
    void setSelectedIndex(const stringw& text) override;
    void setMultiSelectedIndex(const stringw& text) override;
    void orderRows(s32 column, s32 mode) override;
    s32 canDrag(IGUIElement* origin, const irr::core::position2di& pressPosition) const override;
    bool getClickThrough() const override { return TableClickThrough; }
    void setClickThrough(bool on) override { TableClickThrough = on; }

    // --- what tests and windows read -----------------------------------------------------------------------
    const Column* getColumn(u32 column) const { return column < Columns.size() ? &Columns[column] : nullptr; }
    // The visible row, or null.
    const Row* getRow(s32 row) const;
    s32 getItemHeight() const { return ItemHeight; }
    s32 getHoveredRow() const { return HoveredRow; }
    s32 getLastClickedRow() const { return LastClickedRow; }
    s32 getSelectionAnchor() const { return SelectionAnchor; }
    s32 getSecondaryColumn() const { return SecondaryColumn; }
    void setSecondaryColumn(s32 column) { SecondaryColumn = column; }
    bool getOnlyColumn0AsList() const { return OnlyColumn0AsList; }
    void setOnlyColumn0AsList(bool on) { OnlyColumn0AsList = on; }
    bool getMoveOverSelect() const { return MoveOverSelect; }
    void setMoveOverSelect(bool on) { MoveOverSelect = on; }
    bool getDisableSelection() const { return DisableSelection; }
    void setDisableSelection(bool on) { DisableSelection = on; }
    s32 getDebugFlag() const { return DebugFlag; }
    QVGUIScrollBar* getVerticalScrollBar() const { return VerticalScrollBar; }
    QVGUIScrollBar* getHorizontalScrollBar() const { return HorizontalScrollBar; }
    // The clipboard that Ctrl+C writes; the environment's OS operator unless a test gives another.
    void setClipboard(irr::IOSOperator* clipboard);
    // The text Ctrl+C copies: the selected rows, cells joined by tabs, each row ended by "\r\n".
    stringw copyText() const;

    // The seventeen named signals.
    TextSignal item_last_selected_text;
    TextSignal item_last_selected_index;
    TextSignal item_last_selected_data;
    TextSignal item_selected_text;
    TextSignal item_selected_index;
    TextSignal item_selected_data;
    TextSignal item_right_clicked_index;
    TextSignal item_right_clicked_data;
    TextSignal item_middle_clicked_index;
    TextSignal item_middle_clicked_data;
    TextSignal item_double_clicked_index;
    TextSignal item_double_clicked_data;
    TextSignal item_hovered_index;
    TextSignal item_hovered_data;
    TextSignal item_mouse_paused_index;
    TextSignal item_mouse_paused_data;
    sigslot::signal0 selection_changed;

    // The row-comparison hook and a pointer for its own use, which the table never reads.
    CompareRows compareRows = nullptr;
    void* compareRowsContext = nullptr;

private:
    // The sixteen text signals in registration order, then "selection_changed".
    NamedSignals ownSignals();
    friend struct TableOrdering;

    // Every row of the list, hidden ones too.
    auto allRows() const
    {
        return Rows | std::views::transform([](const RowPtr& row) -> Row& { return *row; });
    }
    // The visible row's place in the list, or null.
    RowPtr* visibleSlot(s32 row);
    // The visible row for a change: the table's own copy while its sender still holds it.
    Row* visibleRow(s32 row);
    const Row* visibleRowConst(s32 row) const;
    static Row* ownRow(RowPtr& slot);
    // The row the per-row setters act on: the row being filled, else the visible row.
    Row* targetRow(s32 row);
    QVGUITableCell* targetCell(s32 row, s32 column);
    u32 countVisibleRows() const;
    // The text's pieces dealt out a column count per visible row, each to its cell.
    void forEachDealtCell(const stringw& text,
                          const std::function<void(QVGUITableCell&, const stringw&)>& visit);
    void destroyRows();
    void padCells(Row& row, u32 count) const;
    void refreshFont();
    irr::gui::IGUIFont* skinFont() const;
    s32 textWidth(const stringw& text) const;
    // The cell's text width, measured once per text and font.
    s32 cellTextWidth(const QVGUITableCell& cell) const;
    QVGUITableCell::Measure& measureOf(const QVGUITableCell& cell) const;
    // Brings every visible cell's measure up to its text; the passes of one width calculation that follow
    // take the measures as they are.
    void checkMeasures();
    // The caption's width with the ordering arrow's room on the ordered column.
    s32 headerWidth(u32 column) const;
    void breakText(QVGUITableCell& cell, u32 columnWidth) const;
    void rebreakColumn(u32 column);
    irr::video::SColor defaultTextColor(irr::video::SColor fallback) const;
    void reapplyOrdering(s32 column);
    // The rows of the last hand-over handed over again, as they were: see setAll. False when they are not.
    bool refreshSameRows(const std::vector<RowPtr>& handed);
    // Notes the rows' text counts once their texts are measured.
    void keepRevisions();
    void restoreSavedSelection();
    void selectMarkedRows();
    void emitSelectionTexts(const std::set<s32>& rows, TextSignal& text, TextSignal& index, TextSignal& data,
                            bool alsoValueChanged);
    void setHoveredRow(s32 row);
    void emitRowSignals(s32 row, TextSignal& index, TextSignal& data);
    bool headerShown() const { return (DrawFlags & NoHeader) == 0; }
    s32 headerHeight() const { return headerShown() ? ItemHeight : 0; }
    s32 rowsPerPage() const;
    s32 scrollBarSize() const;
    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    bool onLeftPress(const irr::core::position2di& point);
    bool onLeftRelease(const irr::core::position2di& point);
    void onClickSelect(const irr::core::position2di& point, TextSignal& index, TextSignal& data);
    void onWheel(const irr::SEvent::SMouseInput& mouse);
    void drawRows(const irr::core::recti& rowArea, s32 scrollX, s32 scrollY);
    void drawHeader(const irr::core::recti& client, s32 rowAreaTop, s32 scrollX);
    // Draws a text vertically centred in the table's font as the next kept text.
    void drawText(const stringw& text, const irr::core::recti& rect, irr::video::SColor color,
                  const irr::core::recti* clip);
    void takeFocus();
    void giveUpFocus();

    QVGUIEnvironment* Environment;
    s32 DebugFlag = 0;
    Row* FillRow = nullptr;
    bool NeedsRefresh = true;
    bool LayoutDirty = false;
    irr::core::recti LastDrawnRect{0, 0, 0, 0};
    bool TableClickThrough = false;
    std::vector<Column> Columns;
    std::vector<RowPtr> Rows;
    // Set while the measures are known to be up to their texts (within one width calculation).
    bool MeasuresChecked = false;
    u32 VisibleRowCountCache = 0;
    irr::gui::IGUIFont* TableFont = nullptr;
    // One kept text per text a draw shows, in the order drawn: a frame that draws the same texts in the
    // same places does not lay them out again.
    std::vector<KeptText> KeptTexts;
    std::size_t NextKeptText = 0;
    QVGUIScrollBar* VerticalScrollBar = nullptr;
    QVGUIScrollBar* HorizontalScrollBar = nullptr;
    bool AlwaysVerticalScroll = false;
    bool AlwaysHorizontalScroll = false;
    bool ToggleHeld = false;
    bool PressInTable = false;
    bool Clip = true;
    bool ExtendHeld = false;
    bool SelectedAgain = false;
    bool DrawBack;
    bool KeyNavigation = true;
    bool OnlyColumn0AsList = false;
    bool MoveOverSelect = false;
    bool SelectionPending = false;
    bool MultiSelection;
    bool DisableSelection = false;
    bool Selecting = false;
    bool HorizontalScrolling = true;
    bool VerticalScrolling = true;
    s32 CurrentResizedColumn = -1;
    s32 LastClickedRow = -1;
    s32 ResizeStart = 0;
    s32 KeySearchColumn = -1;
    bool ResizableColumns = true;
    s32 EnsureVisibleRow = -1;
    bool UseOverrideBgColor = false;
    irr::video::SColor OverrideBgColor{0};
    // The type-ahead prefix and when its last key came, by the game clock.
    TypeAheadPrefix TypedPrefix;
    s32 HoveredRow = -1;
    s32 ItemHeight = 0;
    s32 TotalItemHeight = 0;
    s32 TotalItemWidth = 0;
    s32 SelectionAnchor = -1;
    s32 PressedRow = -1;
    std::set<s32> Selection{-1};
    s32 CellHeightPadding = 0;
    s32 CellWidthPadding = 5;
    s32 ActiveColumn = -1;
    s32 ResetOrderingColumn = -1;
    s32 SecondaryColumn = -1;
    s32 CurrentOrdering = Unordered;
    s32 DrawFlags = RowLines | ColumnLines | HighlightSelection;
    std::set<s32> SavedSelection;
    u32 SavedRowCount = 0;
    // The rows of the last hand-over as the sender listed them, and the table's rows as it left them.
    std::vector<const Row*> HandedOverRows;
    std::vector<const Row*> RowsAfterHandOver;
    // The rows' text counts when their texts were last measured, in the order of RowsAfterHandOver.
    std::vector<u32> RevisionsAfterHandOver;
    // Appended to a cut text when there is room; empty in this table.
    stringw Ellipsis;
    s32 EllipsisWidth = 0;
    stringc IconBankName;
    QVGUISpriteBank* IconBank = nullptr;
    irr::IOSOperator* Clipboard = nullptr;
};

// The rows a window hands the table: each a new row or one the window keeps and shares. Read as rows.
class QVGUITable::RowList
{
public:
    template <class Handle, class Value> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Handle at) : at_(at) {}
        Value& operator*() const { return **at_; }
        Value* operator->() const { return at_->get(); }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(at_++); }
        bool operator==(const Iterator& other) const = default;

    private:
        Handle at_{};
    };
    using iterator = Iterator<std::vector<RowPtr>::iterator, Row>;
    using const_iterator = Iterator<std::vector<RowPtr>::const_iterator, const Row>;

    RowList() = default;
    // count new rows, each a copy of row.
    RowList(std::size_t count, const Row& row)
    {
        for (std::size_t i = 0; i < count; ++i)
            push_back(row);
    }

    // A new row.
    void push_back(Row row) { rows_.push_back(std::make_shared<Row>(std::move(row))); }
    // A row the sender keeps.
    void push_back(RowPtr row) { rows_.push_back(std::move(row)); }
    Row& emplace_back()
    {
        push_back(Row());
        return back();
    }
    void reserve(std::size_t count) { rows_.reserve(count); }
    void clear() { rows_.clear(); }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    Row& front() { return *rows_.front(); }
    const Row& front() const { return *rows_.front(); }
    Row& back() { return *rows_.back(); }
    const Row& back() const { return *rows_.back(); }
    iterator begin() { return iterator(rows_.begin()); }
    iterator end() { return iterator(rows_.end()); }
    const_iterator begin() const { return const_iterator(rows_.begin()); }
    const_iterator end() const { return const_iterator(rows_.end()); }
    // The handles themselves, for the table.
    std::vector<RowPtr>& handles() { return rows_; }

private:
    std::vector<RowPtr> rows_;
};

// The connectors of the table's slots: "setAll" takes a signal carrying a list of rows and "setSelectedData"
// one carrying a row's key, both registered by every table; "setColumnOrderingType" a signal carrying a
// text, registered by the environment.
QVGUI_SLOT_CONNECTOR(setAll, QVGUITable, &QVGUITable::setAll, QVGUITable::RowList&)
QVGUI_SLOT_CONNECTOR(setSelectedData, QVGUITable, &QVGUITable::setSelectedData, const stringw&)
QVGUI_SLOT_CONNECTOR(setColumnOrderingType, QVGUITable, &QVGUITable::setColumnOrderingType, const stringw&)

} // namespace qvgui

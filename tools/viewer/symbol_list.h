// The report-style list view of the main window: a virtual list (LVS_OWNERDATA) over the
// SymbolTable, so a notification changes only the table and the list asks for the texts of the
// rows it draws. The user chooses the columns, drags them into an order, and sorts by one with a
// click on its header (again: the other way round). Cells are coloured by custom draw: a cell
// that changed flashes for a moment, and the change is green when up and red when down.
// Window thread only.
#ifndef NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_
#define NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include "cell_colours.h"
#include "symbol_table.h"

// A column's header text, and its name in the settings file ("last", "bid"); null past the last.
const char* ColumnTitle(int nColumn);
const char* ColumnName(int nColumn);
// The column of a settings name, or -1.
int ColumnFromName(const std::string& name);

// How long a changed cell flashes, by default.
constexpr uint32_t kFlashMs = 600;

class SymbolList {
 public:
  // Keeps pTable; it must outlive the list.
  explicit SymbolList(const SymbolTable* pTable) : m_pTable(pTable) {}

  // Creates the list view with every column as child nId of hParent; Handle() is null on
  // failure.
  void Create(HWND hParent, int nId);
  HWND Handle() const { return m_hWnd; }

  // The columns shown, in their order on screen.
  std::vector<int> Columns() const;
  // Shows these columns in this order; unknown and repeated ones are left out, and none at all
  // shows every column.
  void SetColumns(const std::vector<int>& columns);
  bool Shows(int nColumn) const;
  // The table column that list view column nIndex shows, or -1.
  int ColumnAt(int nIndex) const;
  // Hides a shown column (not the last one) or shows a hidden one after the shown column that
  // comes before it in the first order.
  void ToggleColumn(int nColumn);

  // Sorts by nColumn, or the other way round when it is sorted by it already (a header click).
  void SortBy(int nColumn);
  int SortColumn() const { return m_nSortColumn; }  // -1: in the order the rows came
  bool SortDescending() const { return m_bDescending; }

  void SetFlashMs(uint32_t nFlashMs) { m_nFlashMs = nFlashMs; }

  // Marks table row nRow changed; Redraw draws the marked rows.
  void MarkDirty(std::size_t nRow);
  // Rows were taken out of the table: the next Redraw lays every row out again.
  void RowsRemoved();
  // Brings the rows up to the table's (sorted when a column is chosen, the selection kept on
  // its symbols) and redraws the marked rows, the rows whose flash ended, or every row when the
  // age column is shown and its texts changed (once a second). Draws at once, not at the next
  // WM_PAINT.
  void Redraw(uint32_t nNowMs);

  // Answers LVN_GETDISPINFO (ANSI or wide) for the parent's WM_NOTIFY.
  void OnGetDispInfo(NMHDR* pHeader, const CellTime& at);
  // Answers NM_CUSTOMDRAW for the parent's WM_NOTIFY.
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* pDraw);

  // Table rows of the selected lines, ascending.
  void SelectedRows(std::vector<std::size_t>* pRows) const;
  void SelectAll();
  // The shown cells of table row nRow in their order, separated by tabs, no line end.
  void FormatRow(std::size_t nRow, const CellTime& at, std::string* pOut) const;

 private:
  void InsertColumns();
  void Sort();
  void ShowSortArrow();

  const SymbolTable* m_pTable;
  HWND m_hWnd = nullptr;
  std::vector<int> m_columns;        // the table column of each list view column
  int m_widths[kColumnCount] = {};   // each column's width while it is hidden
  std::vector<std::size_t> m_order;  // list line -> table row
  std::vector<std::size_t> m_line;   // table row -> list line
  int m_nSortColumn = -1;
  bool m_bDescending = false;
  bool m_bLayout = true;  // the lines must be laid out again
  uint32_t m_nFlashMs = kFlashMs;
  Palette m_palette;
  long m_nDirtyFirst = -1;  // marked lines, as one range; -1: none
  long m_nDirtyLast = -1;
  uint32_t m_nShownSecond = 0;  // the second of the ages shown
  uint32_t m_nLastRedrawMs = 0;
  std::string m_cell;  // reused for every cell
};

#endif  // NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_

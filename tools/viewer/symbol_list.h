// The report-style list view of the main window: a virtual list (LVS_OWNERDATA) over the
// SymbolTable, so a notification changes only the table and the list asks for the texts of the
// rows it draws. Window thread only.
#ifndef NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_
#define NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>
#include "symbol_table.h"

class SymbolList {
 public:
  // Keeps pTable; it must outlive the list.
  explicit SymbolList(const SymbolTable* pTable) : m_pTable(pTable) {}

  // Creates the list view with its columns as child nId of hParent; Handle() is null on failure.
  void Create(HWND hParent, int nId);
  HWND Handle() const { return m_hWnd; }

  // Marks row nRow changed; Redraw draws the marked rows.
  void MarkDirty(std::size_t nRow);
  // Brings the row count up to the table's and redraws the marked rows, or every row when the
  // age column's texts changed (once a second). Draws at once, not at the next WM_PAINT.
  void Redraw(uint32_t nNowMs);

  // Answers LVN_GETDISPINFO (ANSI or wide) for the parent's WM_NOTIFY.
  void OnGetDispInfo(NMHDR* pHeader, uint32_t nNowMs);

  // Selected rows, ascending.
  void SelectedRows(std::vector<std::size_t>* pRows) const;
  void SelectAll();

 private:
  const SymbolTable* m_pTable;
  HWND m_hWnd = nullptr;
  std::size_t m_nShownCount = 0;
  long m_nDirtyFirst = -1;  // marked rows, as one range; -1: none
  long m_nDirtyLast = -1;
  uint32_t m_nShownSecond = 0;  // the second of the ages shown
  std::string m_cell;           // reused for every cell
};

#endif  // NORLEN_TOOLS_VIEWER_SYMBOL_LIST_H_

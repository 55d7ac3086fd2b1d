// The target-CAD dialog over its form model TTargetCADForm, modal to the main window: the list
// of known CADs, the name and ProgID boxes, add, delete, change, OK and cancel.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "app/target_cad.h"

namespace vorn::win32 {

// The dialog's window class, by which tests find it.
inline constexpr wchar_t kTargetCadClass[] = L"VornTargetCADForm";

// Where the list's second column, the ProgIDs after their tab, begins: past the widest name
// (in the list's font) and a gap; in the list box's units and in pixels.
struct TabStop {
  int quarters = 0;  // quarters of the font's average letter width, as LB_SETTABSTOPS takes
  int pixels = 0;
  int widestName = 0;
};
TabStop TargetListTabStop(HWND list, const std::vector<std::string>& lines);

// Shows the dialog and returns once it has closed (the form's ModalResult tells how); the
// owner is disabled meanwhile.
void RunTargetCadDialog(TTargetCADForm& form, HWND owner, HFONT font);

}  // namespace vorn::win32

// The parts of the main window shared by its message handling (form_window.cpp) and its
// controls (form_window_controls.cpp): the record of each control's window and the window
// procedures of the containers, the preview and the subclassed controls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/form_window.h"
// After windows.h (through form_window.h), which it builds on.
#include <commctrl.h>

namespace vorn::win32 {

// How a page, panel or group paints itself: a plain or coloured face, a group's etched frame
// with its caption.
struct ContainerLook {
  bool framed = false;
  int32_t colour = -1;  // 0xRRGGBB, -1 for the usual face
  HFONT font = nullptr;
};

inline constexpr wchar_t kContainerClass[] = L"VornContainer";
inline constexpr wchar_t kPreviewClass[] = L"VornPreview";
// The subclasses of the controls, by their ids.
inline constexpr UINT_PTR kEditKeys = 1;
inline constexpr UINT_PTR kRightClick = 2;
inline constexpr UINT_PTR kCheckList = 3;

// What a control shows now, as the window was last told or as the user changed it: a refresh
// compares the model with this record, not with the window, so that an unchanged control costs
// no call into the window system (a pump during a run refreshes the whole form).
struct ShownState {
  std::optional<std::string> text;  // a box's text, a caption
  std::optional<bool> enabled;
  std::optional<bool> visible;
  std::optional<bool> checked;
  std::optional<bool> readOnly;
  std::optional<int> index;  // a radio group's or a combo box's item, a grid's selected row
  std::optional<std::vector<std::string>> items;
  std::vector<bool> checks;
  std::optional<int> maximum;
  std::optional<int> position;
  // A grid: its columns, its cells by the model's rows (the header first) and each cell's
  // text width in pixels.
  int columns = 0;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<int>> cellWidths;
  std::vector<int> columnWidths;
  std::vector<int> modelWidths;
};

struct FormWindow::View {
  const FormControl* c = nullptr;
  HWND window = nullptr;
  std::vector<HWND> items;  // a radio group's buttons
  std::unique_ptr<ContainerLook> look;
  std::string hint;  // the tooltip shown
  ShownState shown;
  TImage shownImage;
};

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data);
LRESULT CALLBACK RightClickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data);
LRESULT CALLBACK CheckListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data);

}  // namespace vorn::win32

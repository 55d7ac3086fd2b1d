// The target-CAD dialog over its form model TTargetCADForm: the list of known CADs, the name
// and ProgID boxes, add, delete, change, OK and cancel.
#pragma once

#include <QDialog>
#include <QStyledItemDelegate>
#include <vector>

#include "app/target_cad.h"
#include "ui/control_bindings.h"

class QListWidget;

namespace vorn::ui {

// Draws each line of the target list ("name<TAB>ProgID") as two columns: the ProgIDs all start
// one gap past the widest name, as the native list's tab stop places them.
class TargetListDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Where the ProgIDs start, from a line's left edge, for these lines in this font.
  static int ProgIdColumn(const QFontMetrics& metrics, const std::vector<std::string>& lines);
  void SetLines(const QFontMetrics& metrics, const std::vector<std::string>& lines);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int progIdColumn_ = 0;
};

class TargetCadDialog final : public QDialog, private FormView {
 public:
  TargetCadDialog(TTargetCADForm& form, QWidget* parent = nullptr);
  ~TargetCadDialog() override;
  void Refresh();

  // Closing the window or Esc closes with cancel, as "取り消し" does.
  void reject() override;

 private:
  void RunHandler(const std::function<void()>& handler) override;
  bool KeyPress(const std::string& control, char32_t key) override;

  TTargetCADForm& form_;
  QListWidget* list_ = nullptr;
  TargetListDelegate* columns_ = nullptr;
  std::vector<Refresher> refreshers_;
};

}  // namespace vorn::ui

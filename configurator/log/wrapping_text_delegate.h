#pragma once

#include <QStyledItemDelegate>

namespace tarv::configurator {

// Draws a cell's text wrapped at word boundaries when it fits so, else anywhere, filling every
// line: the standard delegate cuts a word wider than the cell (a path, an address, a key) at the
// cell's edge.
class WrappingTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The lines `text` takes in `font` when drawn into `area`.
  static int LinesFor(const QString& text, const QFont& font, const QRect& area);
  // Where the text of the cell `option` describes goes in `view`, inside the cell's margins.
  static QRect TextArea(const QStyleOptionViewItem& option, const QWidget* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tarv::configurator

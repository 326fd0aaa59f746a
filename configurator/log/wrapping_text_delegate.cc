#include "configurator/log/wrapping_text_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

namespace tarv::configurator {
namespace {

const QStyle& StyleOf(const QWidget* view) {
  return view != nullptr ? *view->style() : *QApplication::style();
}

// Lays `layout` out into lines `width` pixels wide, wrapped as `mode` says; returns their height.
qreal LayOut(QTextLayout& layout, int width, QTextOption::WrapMode mode) {
  QTextOption wrapping;
  wrapping.setWrapMode(mode);
  layout.setTextOption(wrapping);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

// Lays `layout` out into `area`: at word boundaries when that fits, else anywhere, which fills
// every line. Returns the height of its lines.
qreal LayOutInto(QTextLayout& layout, const QRect& area) {
  const int lines_that_fit = std::max(1, area.height() / QFontMetrics(layout.font()).lineSpacing());
  const qreal height = LayOut(layout, area.width(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  if (layout.lineCount() <= lines_that_fit) return height;
  return LayOut(layout, area.width(), QTextOption::WrapAnywhere);
}

}  // namespace

int WrappingTextDelegate::LinesFor(const QString& text, const QFont& font, const QRect& area) {
  QTextLayout layout(text, font);
  LayOutInto(layout, area);
  return layout.lineCount();
}

QRect WrappingTextDelegate::TextArea(const QStyleOptionViewItem& option, const QWidget* view) {
  const QStyle& style = StyleOf(view);
  // What the style keeps free on each side of a cell's text.
  const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return style.subElementRect(QStyle::SE_ItemViewItemText, &option, view)
      .adjusted(margin, 0, -margin, 0);
}

void WrappingTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  cell.text.clear();  // the style draws the background, the selection and the focus; the text is
                      // drawn here
  StyleOf(cell.widget).drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

  const QRect area = TextArea(cell, cell.widget);
  QTextLayout layout(text, cell.font);
  const qreal height = LayOutInto(layout, area);
  painter->save();
  painter->setClipRect(area);
  const bool selected = (cell.state & QStyle::State_Selected) != 0;
  painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  layout.draw(painter,
              QPointF(area.left(), area.top() + std::max<qreal>(0, (area.height() - height) / 2)));
  painter->restore();
}

}  // namespace tarv::configurator

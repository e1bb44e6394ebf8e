#pragma once
// A read-only multi-line text view for listings of any size: the text is kept once, as the
// program set it, with an index of where its lines start; only the lines in sight are drawn,
// and the widest line is measured from a table of character advances rather than laid out.

#include <QAbstractScrollArea>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layer::host::detail {

class TextView : public QAbstractScrollArea {
 public:
  explicit TextView(QWidget* parent);

  // The text with Windows line ends: a lone "\n" becomes "\r\n".
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }
  std::size_t LineCount() const { return starts_.size(); }

  // The selection as positions in the text (start <= end); the caret is at its end.
  void Select(std::size_t start, std::size_t end);
  std::size_t SelectionStart() const { return selStart_; }
  std::size_t SelectionEnd() const { return selEnd_; }
  void ReplaceSelection(std::string_view text);
  // Scrolls the caret's line into sight.
  void ShowCaret();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Reindex();
  void MeasureFont();
  void UpdateScrollBars();
  std::string_view Line(std::size_t index) const;
  int LineWidth(std::string_view line) const;

  std::string text_;
  std::vector<std::uint32_t> starts_;  // where each line starts in text_
  std::size_t selStart_ = 0, selEnd_ = 0;
  std::array<float, 256> advance_{};
  int lineHeight_ = 1;
  int ascent_ = 0;
  int widest_ = 0;
};

}  // namespace layer::host::detail

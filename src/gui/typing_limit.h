#pragma once

#include <QValidator>

namespace bk::gui {

// A character limit for typing only: the user cannot make the text longer than the limit, yet a
// longer text set by the program stays whole and may be shortened by the user.
class TypingLimit : public QValidator {
  Q_OBJECT

 public:
  TypingLimit(int limit, QObject* parent);

  int limit() const { return limit_; }
  // The program is about to set a text of this length.
  void allow(qsizetype length);
  // The text now on screen has this length.
  void settle(qsizetype length);

  State validate(QString& input, int& pos) const override;

 private:
  int limit_;
  qsizetype ceiling_;
};

}  // namespace bk::gui

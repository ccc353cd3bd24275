#include "gui/typing_limit.h"

#include <algorithm>

namespace bk::gui {

TypingLimit::TypingLimit(int limit, QObject* parent)
    : QValidator(parent), limit_(limit), ceiling_(limit) {}

void TypingLimit::allow(qsizetype length) {
  ceiling_ = std::max(ceiling_, length);
}

void TypingLimit::settle(qsizetype length) {
  ceiling_ = std::max<qsizetype>(limit_, length);
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
  return input.size() <= ceiling_ ? Acceptable : Invalid;
}

}  // namespace bk::gui

#include "gui/typing_limit.h"

#include <algorithm>

#include "front/binding.h"

namespace bk::gui {

TypingLimit::TypingLimit(int limit, QObject* parent)
    : QValidator(parent), limit_(limit), ceiling_(limit) {}

void TypingLimit::allow(qsizetype length) {
  ceiling_ = std::max(ceiling_, length);
}

void TypingLimit::settle(qsizetype length) {
  ceiling_ = front::typingCeiling(limit_, static_cast<std::size_t>(length));
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
  return input.size() <= ceiling_ ? Acceptable : Invalid;
}

}  // namespace bk::gui

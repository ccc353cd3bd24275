// The Qt message box and the Linux system settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <clocale>
#include <ctime>
#include <string>

#include "gui/posix_system.h"
#include "gui/qt_toolkit.h"

namespace bk::guitest {
namespace {

TEST(QtToolkit, ShowsAModalBoxWithTitleTextOneOkButtonAndNoIcon) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Information;
  int buttons = 0;
  bool modal = false;
  bool buttonPicture = true;
  Qt::TextFormat format = Qt::AutoText;
  // Looks at the box once it is up, then presses OK.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    probe.stop();
    title = box->windowTitle();
    text = box->text();
    format = box->textFormat();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    modal = box->isModal();
    buttonPicture = !box->button(QMessageBox::Ok)->icon().isNull();
    box->button(QMessageBox::Ok)->click();
  });
  probe.start(0);
  // A property value holding markup, as a message quotes it: shown as typed, never rendered.
  const char* zitat = "Der Wert »<b>Welle</b> &amp; Co« wurde nicht angenommen";
  gui::QtToolkit().messageBox("Information", zitat);
  EXPECT_EQ(title, QStringLiteral("Information"));
  EXPECT_EQ(text, QString::fromUtf8(zitat));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(buttonPicture);
}

// Switches one locale category for a test and back.
class LocaleGuard {
 public:
  explicit LocaleGuard(int category) : category_(category) {
    saved_ = std::setlocale(category, nullptr);
  }
  ~LocaleGuard() { std::setlocale(category_, saved_.c_str()); }
  bool use(const char* name) { return std::setlocale(category_, name) != nullptr; }

 private:
  int category_;
  std::string saved_;
};

std::time_t noonOf(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(PosixSystem, DatesAndDecimalSeparatorFollowTheRegionalSettings) {
  struct Fall {
    const char* locale;
    const char* date;
    const char* separator;
  };
  for (const Fall& fall : {Fall{"de_DE.UTF-8", "22.12.2026", ","}, Fall{"C", "12/22/26", "."}}) {
    SCOPED_TRACE(fall.locale);
    LocaleGuard time(LC_TIME);
    LocaleGuard numeric(LC_NUMERIC);
    if (!time.use(fall.locale) || !numeric.use(fall.locale)) {
      GTEST_SKIP() << fall.locale << " is not installed";
    }
    EXPECT_EQ(gui::PosixSystem::shortDate(noonOf(2026, 12, 22)), fall.date);
    EXPECT_EQ(gui::PosixSystem().numberFormat().decimalSeparator, fall.separator);
  }
}

// Today's date as a German office writes it, worked out without the program's formatting.
std::string deutschesDatum(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  auto zwei = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return zwei(local.tm_mday) + "." + zwei(local.tm_mon + 1) + "." +
         std::to_string(local.tm_year + 1900);
}

TEST(PosixSystem, TodayIsTodaysDateInTheRegionalFormat) {
  LocaleGuard time(LC_TIME);
  if (!time.use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  gui::PosixSystem system;
  const std::string before = deutschesDatum(std::time(nullptr));
  const std::string today = system.today();
  const std::string after = deutschesDatum(std::time(nullptr));  // past midnight in between
  EXPECT_TRUE(today == before || today == after) << today << " / " << before;
}

TEST(PosixSystem, ProgramDirectoryIsWhereTheProgramLies) {
  EXPECT_EQ(gui::PosixSystem().programDirectory(),
            QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace
}  // namespace bk::guitest

// Linked into a Qt program for the first-paint benchmark: when the window captioned
// "Dateieigenschaften eintragen" has painted for the first time, prints the moment on the
// system's monotonic clock (the starter took its own before it started the program) and ends
// the program at once.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow() &&
          widget->windowTitle() == QStringLiteral("Dateieigenschaften eintragen")) {
        seen_ = true;
        // After the whole paint pass: the children paint right after their window.
        QTimer::singleShot(0, [] {
          timespec now{};
          clock_gettime(CLOCK_MONOTONIC, &now);
          std::printf("first_paint_ns=%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
          std::fflush(stdout);
          std::_Exit(0);
        });
      }
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void installProbe() {
  qApp->installEventFilter(new FirstPaint);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

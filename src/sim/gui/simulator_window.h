#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "sim/session.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace bk::sim {

class TitleBlockView;

// Where a window of the given outer size stands beside a neighbour (its outer rectangle) on a
// screen's available area: to its right, narrowed down to its minimum width where the room
// there is short, else as far right as fits, overlapping the neighbour; top-aligned with it
// where it fits; never larger than the area.
QRect placeBeside(const QRect& neighbour, const QSize& size, const QSize& minimum,
                  const QRect& available);

// The simulated SolidWorks' own window: the session's documents and, for the selected one,
// what it holds, with buttons for what a designer does in SolidWorks between two commands of
// the tool. It reads and changes the model only through the session and the documents' data,
// never through automation objects, so nothing it does is journaled as a call of the tool.
// It is not modal and never ends the program.
class SimulatorWindow : public QWidget {
  Q_OBJECT

 public:
  // Asks for the path to save the document of that title under, starting from a suggestion;
  // calls answer with the path, or never when the user cancels. Must not block the tool.
  using PathQuery =
      std::function<void(QWidget* parent, const QString& title, const QString& suggestion,
                         std::function<void(const QString&)> answer)>;

  SimulatorWindow(Session& session, std::filesystem::path sessionFile, QWidget* parent = nullptr);
  ~SimulatorWindow() override;

  // Replaces the window-modal path dialog (tests answer it themselves).
  void setPathQuery(PathQuery query) { pathQuery_ = std::move(query); }

  // Shows the session as it is now; the selected document stays selected while it is known.
  void refresh();
  // Shows the window to the right of the other one, within the screen's available area,
  // without taking the focus from it.
  void showBeside(const QWidget& neighbour);

  DocumentPtr selected() const;

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void placeBesideNeighbour();
  QGroupBox* buildDocumentList();
  QGroupBox* buildDetails();
  void showDocuments();
  void showDetails();
  void showProperties(const DocumentData& doc);
  void showModel(const DocumentData& doc);
  void showDrawing(const DocumentData& doc);
  void fillViews(const DocumentData& doc);
  void updateButtons();
  void tell(const QString& text, bool failure = false);

  void activateSelected();
  void loadSelected();
  void closeSelected();
  void saveSelectedAs();
  void activateConfiguration();
  void saveWholeSession();

  Session& session_;
  std::filesystem::path sessionFile_;
  PathQuery pathQuery_;
  std::weak_ptr<DocumentData> selected_;
  std::vector<std::weak_ptr<DocumentData>> rows_;   // the list's rows, in session order
  const DocumentData* configurationsOf_ = nullptr;  // whose configurations the list shows
  const DocumentData* propertiesOf_ = nullptr;      // whose properties the table shows
  // What the lists show now, so a refresh rebuilds only what changed.
  QStringList configurationsShown_;
  QStringList viewsShown_;
  QStringList layersShown_;

  QTreeWidget* documents_ = nullptr;
  QPushButton* activate_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QGroupBox* details_ = nullptr;
  QLabel* heading_ = nullptr;
  QTableWidget* properties_ = nullptr;
  QGroupBox* titleBlockBox_ = nullptr;
  TitleBlockView* titleBlock_ = nullptr;
  QLabel* rebuildHint_ = nullptr;
  QGroupBox* configurationsBox_ = nullptr;
  QListWidget* configurations_ = nullptr;
  QPushButton* activateConfiguration_ = nullptr;
  QGroupBox* massBox_ = nullptr;
  QLabel* density_ = nullptr;
  QLabel* volume_ = nullptr;
  QLabel* mass_ = nullptr;
  QGroupBox* sheetBox_ = nullptr;
  QLabel* sheet_ = nullptr;
  QGroupBox* viewsBox_ = nullptr;
  QTreeWidget* views_ = nullptr;
  QGroupBox* layersBox_ = nullptr;
  QListWidget* layers_ = nullptr;
  QLabel* message_ = nullptr;
  const QWidget* neighbour_ = nullptr;
  bool awaitingFrame_ = false;
};

}  // namespace bk::sim

#include "sim/gui/simulator_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "core/platform/error.h"
#include "sim/gui/title_block_view.h"
#include "sim/session_file.h"

namespace bk::sim {

namespace {

// The window's client size where the screen has room for it.
constexpr int kWidth = 880;
constexpr int kHeight = 840;

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

QString kindText(const DocumentData& doc) {
  if (doc.isPart()) return QStringLiteral("Teil");
  if (doc.isAssembly()) return QStringLiteral("Baugruppe");
  if (doc.isDrawing()) return QStringLiteral("Zeichnung");
  return text(kindName(doc.kind));
}

QString stateText(const DocumentData& doc) {
  if (!doc.loaded) return QStringLiteral("nicht geladen");
  return doc.visible ? QStringLiteral("Fenster") : QStringLiteral("geladen, ohne Fenster");
}

QString extension(const DocumentData& doc) {
  if (doc.isDrawing()) return QStringLiteral(".SLDDRW");
  if (doc.isAssembly()) return QStringLiteral(".SLDASM");
  return QStringLiteral(".SLDPRT");
}

// The path SolidWorks offers: the document's own, or for a never-saved drawing the name of the
// model it shows, in that model's folder.
QString suggestedPath(const DocumentData& doc) {
  if (!doc.path.empty()) return text(doc.path);
  std::string folder = "C:\\Konstruktion\\";
  std::string stem = doc.title;
  if (!doc.views.empty()) {
    const std::string& model = doc.views.front().model;
    folder = model.substr(0, model.find_last_of("\\/") + 1);
    stem = fileName(model);
    stem = stem.substr(0, stem.find_last_of('.'));
  }
  return text(folder + stem) + extension(doc);
}

QString number(double value) {
  return QLocale().toString(value, 'g', 6);
}

// Window-modal to the simulator only, so the tool goes on while it waits.
void askWithDialog(QWidget* parent, const QString& title, const QString& suggestion,
                   std::function<void(const QString&)> answer) {
  auto* dialog = new QInputDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("pfadAbfrage"));
  dialog->setWindowTitle(QStringLiteral("Speichern unter"));
  dialog->setLabelText(QStringLiteral("Pfad, unter dem »%1« gespeichert wird:").arg(title));
  dialog->setTextValue(suggestion);
  dialog->setOkButtonText(QStringLiteral("Speichern"));
  dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
  dialog->resize(520, dialog->sizeHint().height());
  QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                   [answer = std::move(answer)](const QString& path) { answer(path); });
  dialog->open();
}

// A label set anew relays out its window; the same text is left alone.
void setIfChanged(QLabel* label, const QString& value) {
  if (label->text() != value) label->setText(value);
}

// What the views list shows of a dimension.
QString dimensionKey(const DimensionData& d) {
  return QStringLiteral("%1|%2|%3|%4")
      .arg(text(d.name))
      .arg(d.toleranceType)
      .arg(number(d.value), text(d.fitValues));
}

QGroupBox* group(const QString& name, const QString& caption) {
  auto* box = new QGroupBox(caption);
  box->setObjectName(name);
  return box;
}

QPushButton* button(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Rows as tall as a line of the font leave the dots of "Ö", "Ä" and "Ü" above the row, where
// the row before paints over them: each row gets room for them above and the same below.
class UmlautRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics fm(option.font);
    const int overshoot =
        std::max(0, -fm.tightBoundingRect(QStringLiteral("ÄÖÜ")).top() - fm.ascent());
    size.setHeight(std::max(size.height(), fm.height() + 2 * overshoot));
    return size;
  }
};

template <class View>
View* withUmlautRows(View* view) {
  view->setItemDelegate(new UmlautRows(view));
  return view;
}

QLabel* valueLabel(const QString& name) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

}  // namespace

SimulatorWindow::SimulatorWindow(Session& session, std::filesystem::path sessionFile,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      sessionFile_(std::move(sessionFile)),
      pathQuery_(askWithDialog) {
  setObjectName(QStringLiteral("simulator"));
  setWindowTitle(QStringLiteral("SolidWorks (Simulation)"));
  // Closing it only hides it; the tool ends through its own "Beenden".
  setAttribute(Qt::WA_QuitOnClose, false);
  setAttribute(Qt::WA_ShowWithoutActivating);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 6);
  layout->addWidget(buildDocumentList(), 0);
  layout->addWidget(buildDetails(), 1);
  message_ = valueLabel(QStringLiteral("meldung"));
  message_->setWordWrap(true);
  layout->addWidget(message_);
  resize(kWidth, kHeight);
  refresh();
}

SimulatorWindow::~SimulatorWindow() = default;

QGroupBox* SimulatorWindow::buildDocumentList() {
  auto* box = group(QStringLiteral("sitzung"), QStringLiteral("Dokumente der Sitzung"));
  auto* layout = new QVBoxLayout(box);
  documents_ = withUmlautRows(new QTreeWidget);
  documents_->setObjectName(QStringLiteral("dokumente"));
  documents_->setRootIsDecorated(false);
  documents_->setUniformRowHeights(true);
  documents_->setHeaderLabels({QStringLiteral("aktiv"), QStringLiteral("Art"),
                               QStringLiteral("Titel"), QStringLiteral("Pfad"),
                               QStringLiteral("Zustand")});
  documents_->header()->setStretchLastSection(false);
  documents_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  documents_->header()->setSectionResizeMode(3, QHeaderView::Stretch);
  documents_->setMinimumHeight(170);
  layout->addWidget(documents_);
  connect(documents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    const int row = item ? documents_->indexOfTopLevelItem(item) : -1;
    selected_ = row >= 0 ? rows_[row] : std::weak_ptr<DocumentData>{};
    showDetails();
  });

  auto* buttons = new QHBoxLayout;
  activate_ = button(QStringLiteral("aktivieren"), QStringLiteral("Aktivieren"));
  activate_->setToolTip(QStringLiteral("Macht das Dokument aktiv und gibt ihm ein Fenster"));
  load_ = button(QStringLiteral("laden"), QStringLiteral("Laden"));
  load_->setToolTip(QStringLiteral("Lädt das Dokument ohne Fenster in den Speicher"));
  close_ = button(QStringLiteral("schliessen"), QStringLiteral("Schließen"));
  close_->setToolTip(QStringLiteral("Schließt das Fenster des Dokuments"));
  saveAs_ = button(QStringLiteral("speichernUnter"), QStringLiteral("Speichern unter …"));
  saveAs_->setToolTip(QStringLiteral("Gibt dem Dokument einen Pfad"));
  auto* saveSession =
      button(QStringLiteral("sitzungSpeichern"), QStringLiteral("Sitzung speichern"));
  saveSession->setToolTip(QStringLiteral("Schreibt die ganze Sitzung in ihre Sitzungsdatei"));
  for (QPushButton* b : {activate_, load_, close_, saveAs_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(saveSession);
  layout->addLayout(buttons);

  connect(activate_, &QPushButton::clicked, this, [this] { activateSelected(); });
  connect(load_, &QPushButton::clicked, this, [this] { loadSelected(); });
  connect(close_, &QPushButton::clicked, this, [this] { closeSelected(); });
  connect(saveAs_, &QPushButton::clicked, this, [this] { saveSelectedAs(); });
  connect(saveSession, &QPushButton::clicked, this, [this] { saveWholeSession(); });
  return box;
}

QGroupBox* SimulatorWindow::buildDetails() {
  details_ = group(QStringLiteral("dokument"), QStringLiteral("Ausgewähltes Dokument"));
  auto* outer = new QVBoxLayout(details_);
  heading_ = valueLabel(QStringLiteral("kopf"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  outer->addWidget(heading_);

  auto* columns = new QHBoxLayout;
  outer->addLayout(columns, 1);

  // Left: the custom properties and, for a drawing, its title block.
  auto* left = new QVBoxLayout;
  columns->addLayout(left, 5);
  auto* propertiesBox = group(QStringLiteral("eigenschaftenGruppe"),
                              QStringLiteral("Benutzerdefinierte Eigenschaften"));
  auto* propertiesLayout = new QVBoxLayout(propertiesBox);
  properties_ = new QTableWidget(0, 4);
  properties_->setObjectName(QStringLiteral("eigenschaften"));
  properties_->setHorizontalHeaderLabels({QStringLiteral("Gültig für"), QStringLiteral("Name"),
                                          QStringLiteral("Typ"), QStringLiteral("Wert")});
  properties_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  properties_->setSelectionBehavior(QAbstractItemView::SelectRows);
  properties_->verticalHeader()->hide();
  properties_->verticalHeader()->setDefaultSectionSize(20);
  // Sized to their contents by showProperties, once per refresh that changed a cell.
  properties_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  properties_->horizontalHeader()->setStretchLastSection(true);
  propertiesLayout->addWidget(properties_);
  left->addWidget(propertiesBox, 1);

  titleBlockBox_ = group(QStringLiteral("schriftfeldGruppe"),
                         QStringLiteral("Schriftfeld (Stand des letzten Rebuilds)"));
  auto* titleLayout = new QVBoxLayout(titleBlockBox_);
  titleBlock_ = new TitleBlockView;
  titleLayout->addWidget(titleBlock_);
  rebuildHint_ = valueLabel(QStringLiteral("rebuildHinweis"));
  rebuildHint_->setWordWrap(true);
  rebuildHint_->setStyleSheet(QStringLiteral("color: #b00000;"));
  rebuildHint_->setText(
      QStringLiteral("Eigenschaften seit dem letzten Rebuild geändert: das Schriftfeld zeigt "
                     "die neuen Werte erst nach dem nächsten Rebuild."));
  // Its place stays kept while it is hidden, so nothing moves when it appears.
  QSizePolicy keep = rebuildHint_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  rebuildHint_->setSizePolicy(keep);
  titleLayout->addWidget(rebuildHint_);
  left->addWidget(titleBlockBox_, 0);

  // Right: configurations and mass of a model; sheet, views and layers of a drawing.
  auto* right = new QVBoxLayout;
  columns->addLayout(right, 4);

  configurationsBox_ =
      group(QStringLiteral("konfigurationenGruppe"), QStringLiteral("Konfigurationen"));
  auto* configurationsLayout = new QVBoxLayout(configurationsBox_);
  configurations_ = withUmlautRows(new QListWidget);
  configurations_->setObjectName(QStringLiteral("konfigurationen"));
  configurations_->setMaximumHeight(110);
  configurationsLayout->addWidget(configurations_);
  activateConfiguration_ =
      button(QStringLiteral("konfigurationAktivieren"), QStringLiteral("Konfiguration aktivieren"));
  configurationsLayout->addWidget(activateConfiguration_, 0, Qt::AlignLeft);
  connect(activateConfiguration_, &QPushButton::clicked, this, [this] { activateConfiguration(); });
  connect(configurations_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
  right->addWidget(configurationsBox_);

  massBox_ = group(QStringLiteral("masseGruppe"), QStringLiteral("Dichte und Masseeigenschaften"));
  auto* massLayout = new QFormLayout(massBox_);
  density_ = valueLabel(QStringLiteral("dichte"));
  volume_ = valueLabel(QStringLiteral("volumen"));
  mass_ = valueLabel(QStringLiteral("masse"));
  mass_->setWordWrap(true);
  massLayout->addRow(QStringLiteral("Dichte:"), density_);
  massLayout->addRow(QStringLiteral("Volumen:"), volume_);
  massLayout->addRow(QStringLiteral("Masse:"), mass_);
  right->addWidget(massBox_);

  sheetBox_ = group(QStringLiteral("blattGruppe"), QStringLiteral("Aktuelles Blatt"));
  auto* sheetLayout = new QVBoxLayout(sheetBox_);
  sheet_ = valueLabel(QStringLiteral("blatt"));
  sheetLayout->addWidget(sheet_);
  right->addWidget(sheetBox_);

  viewsBox_ = group(QStringLiteral("ansichtenGruppe"), QStringLiteral("Ansichten und Bemaßungen"));
  auto* viewsLayout = new QVBoxLayout(viewsBox_);
  views_ = withUmlautRows(new QTreeWidget);
  views_->setObjectName(QStringLiteral("ansichten"));
  views_->setHeaderLabels({QStringLiteral("Ansicht / Bemaßung"), QStringLiteral("Wert, Passung")});
  // A view's line spans both columns; the dimension names give way to value and fit.
  views_->header()->setStretchLastSection(false);
  views_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  views_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  views_->setTextElideMode(Qt::ElideMiddle);
  views_->setIndentation(12);
  viewsLayout->addWidget(views_);
  right->addWidget(viewsBox_, 1);

  layersBox_ = group(QStringLiteral("layerGruppe"), QStringLiteral("Layer"));
  auto* layersLayout = new QVBoxLayout(layersBox_);
  layers_ = withUmlautRows(new QListWidget);
  layers_->setObjectName(QStringLiteral("layer"));
  layersLayout->addWidget(layers_);
  right->addWidget(layersBox_, 1);

  right->addStretch(0);
  return details_;
}

DocumentPtr SimulatorWindow::selected() const {
  auto doc = selected_.lock();
  return doc && session_.contains(*doc) ? doc : nullptr;
}

void SimulatorWindow::refresh() {
  try {
    showDocuments();
    showDetails();
  } catch (const std::exception& e) {
    // The tool calls this after its commands: a view that fails must not stop the tool.
    tell(QStringLiteral("Anzeige unvollständig: %1").arg(text(e.what())), true);
  }
}

QRect placeBeside(const QRect& neighbour, const QSize& size, const QSize& minimum,
                  const QRect& available) {
  constexpr int kGap = 8;
  const int left = neighbour.right() + 1 + kGap;
  const int room = available.right() + 1 - left;
  QSize wanted = size.boundedTo(available.size());
  // Narrower beside the neighbour rather than over it, down to the smallest usable width.
  if (room < wanted.width()) {
    wanted.setWidth(std::max(room, std::min(minimum.width(), wanted.width())));
  }
  QRect place(QPoint(left, neighbour.top()), wanted);
  if (place.right() > available.right()) place.moveRight(available.right());
  if (place.bottom() > available.bottom()) place.moveBottom(available.bottom());
  if (place.left() < available.left()) place.moveLeft(available.left());
  if (place.top() < available.top()) place.moveTop(available.top());
  return place;
}

void SimulatorWindow::showBeside(const QWidget& neighbour) {
  neighbour_ = &neighbour;
  placeBesideNeighbour();
  show();
  // A window manager frames the window after it shows; it is placed again with its frame then.
  awaitingFrame_ = frameGeometry() == geometry();
}

void SimulatorWindow::placeBesideNeighbour() {
  if (!neighbour_) return;
  const QScreen* screen =
      neighbour_->screen() ? neighbour_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QRect at = placeBeside(neighbour_->frameGeometry(), QSize(kWidth, kHeight).grownBy(frame),
                               minimumSizeHint().grownBy(frame), screen->availableGeometry());
  resize(at.size().shrunkBy(frame).expandedTo(minimumSizeHint()));
  move(at.topLeft());
}

void SimulatorWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (awaitingFrame_ && frameGeometry() != geometry()) {
    awaitingFrame_ = false;
    placeBesideNeighbour();
  }
}

void SimulatorWindow::showDocuments() {
  DocumentPtr keep = selected();
  if (!keep) keep = session_.active();
  if (!keep && !session_.documents().empty()) keep = session_.documents().front();

  const QSignalBlocker blocker(documents_);
  // The same documents in the same order: only their texts and marks can have changed.
  bool sameRows = rows_.size() == session_.documents().size();
  for (std::size_t i = 0; sameRows && i < rows_.size(); ++i) {
    sameRows = rows_[i].lock() == session_.documents()[i];
  }
  if (!sameRows) {
    documents_->clear();
    rows_.clear();
    // Built apart and inserted at once, so the columns are measured once, not per row.
    QList<QTreeWidgetItem*> items;
    for (const DocumentPtr& doc : session_.documents()) {
      items << new QTreeWidgetItem;
      rows_.push_back(doc);
    }
    documents_->addTopLevelItems(items);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const DocumentPtr& doc = session_.documents()[i];
    QTreeWidgetItem* item = documents_->topLevelItem(int(i));
    const bool active = doc == session_.active();
    const QString cells[] = {
        active ? QStringLiteral("●") : QString(), kindText(*doc), text(doc->title),
        doc->path.empty() ? QStringLiteral("(nie gespeichert)") : text(doc->path), stateText(*doc)};
    for (int c = 0; c < 5; ++c) {
      if (item->text(c) != cells[c]) item->setText(c, cells[c]);
      QFont font = item->font(c);
      if (font.bold() != active) {
        font.setBold(active);
        item->setFont(c, font);
      }
      const QBrush foreground = !doc->loaded                  ? QBrush(Qt::gray)
                                : c == 3 && doc->path.empty() ? QBrush(Qt::darkGray)
                                                              : QBrush();
      if (item->foreground(c) != foreground) item->setForeground(c, foreground);
    }
    if (item->textAlignment(0) != Qt::AlignCenter) item->setTextAlignment(0, Qt::AlignCenter);
    const QString tip = active ? QStringLiteral("das aktive Dokument") : QString();
    if (item->toolTip(0) != tip) item->setToolTip(0, tip);
    if (doc == keep && documents_->currentItem() != item) documents_->setCurrentItem(item);
  }
  selected_ = keep;
}

void SimulatorWindow::showDetails() {
  const DocumentPtr doc = selected();
  details_->setEnabled(doc != nullptr);
  if (!doc) {
    heading_->setText(QStringLiteral("Kein Dokument"));
    properties_->setRowCount(0);
    for (QWidget* w : std::initializer_list<QWidget*>{titleBlockBox_, configurationsBox_, massBox_,
                                                      sheetBox_, viewsBox_, layersBox_}) {
      w->hide();
    }
    updateButtons();
    return;
  }
  setIfChanged(heading_, QStringLiteral("%1 · %2 · %3 · Rebuilds: %4")
                             .arg(text(doc->title), kindText(*doc), stateText(*doc))
                             .arg(doc->rebuilds));
  showProperties(*doc);
  configurationsBox_->setVisible(!doc->isDrawing());
  massBox_->setVisible(!doc->isDrawing());
  titleBlockBox_->setVisible(doc->isDrawing());
  sheetBox_->setVisible(doc->isDrawing());
  viewsBox_->setVisible(doc->isDrawing());
  layersBox_->setVisible(doc->isDrawing());
  if (doc->isDrawing()) {
    showDrawing(*doc);
  } else {
    showModel(*doc);
  }
  updateButtons();
}

void SimulatorWindow::showProperties(const DocumentData& doc) {
  struct Row {
    QString scope;
    const Property* property;
  };
  std::vector<Row> rows;
  for (const Property& p : doc.properties.items) rows.push_back({QStringLiteral("Allgemein"), &p});
  for (const ConfigurationData& c : doc.configurations) {
    const QString scope = text(c.name);
    for (const Property& p : c.properties.items) rows.push_back({scope, &p});
  }
  // A refresh keeps the place the person scrolled to while the same document is shown.
  const int scrolled = propertiesOf_ == &doc ? properties_->verticalScrollBar()->value() : 0;
  propertiesOf_ = &doc;
  // Only the cells that changed are touched; the columns are measured once afterwards, as
  // measuring them per cell would cost the whole column for every row.
  bool changed = properties_->rowCount() != int(rows.size());
  if (changed) properties_->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const Property& p = *rows[std::size_t(r)].property;
    const QString cells[] = {rows[std::size_t(r)].scope, text(p.name), text(p.type), text(p.value)};
    for (int c = 0; c < 4; ++c) {
      if (QTableWidgetItem* item = properties_->item(r, c)) {
        if (item->text() == cells[c]) continue;
        item->setText(cells[c]);
      } else {
        properties_->setItem(r, c, new QTableWidgetItem(cells[c]));
      }
      changed = true;
    }
  }
  if (changed) {
    for (int c = 0; c < 3; ++c) properties_->resizeColumnToContents(c);
  }
  properties_->verticalScrollBar()->setValue(scrolled);
}

void SimulatorWindow::showModel(const DocumentData& doc) {
  // The list is rebuilt only when its entries or the active one changed; the chosen
  // configuration stays chosen while the same document is shown.
  QStringList entries;
  for (const ConfigurationData& c : doc.configurations) entries << text(c.name);
  entries << text(doc.activeConfiguration);
  if (configurationsOf_ != &doc || entries != configurationsShown_) {
    const QListWidgetItem* current = configurations_->currentItem();
    const QString previous =
        current && configurationsOf_ == &doc ? current->data(Qt::UserRole).toString() : QString();
    configurationsOf_ = &doc;
    configurationsShown_ = entries;
    const QSignalBlocker blocker(configurations_);
    configurations_->clear();
    for (const ConfigurationData& c : doc.configurations) {
      const bool active = c.name == doc.activeConfiguration;
      auto* item =
          new QListWidgetItem(active ? text(c.name) + QStringLiteral("  (aktiv)") : text(c.name));
      item->setData(Qt::UserRole, text(c.name));
      if (active) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      configurations_->addItem(item);
      if (text(c.name) == previous || (previous.isEmpty() && active)) {
        configurations_->setCurrentItem(item);
      }
    }
  }

  setIfChanged(density_, doc.isPart() ? number(doc.density) + QStringLiteral(" kg/m³")
                                      : QStringLiteral("– (nur für Teile)"));
  try {
    const Session::Mass m = session_.massProperties(doc);
    setIfChanged(volume_, number(m.volume * 1e6) + QStringLiteral(" cm³"));
    setIfChanged(mass_, number(m.mass) + QStringLiteral(" kg"));
  } catch (const AutomationError& e) {
    setIfChanged(volume_, QStringLiteral("–"));
    setIfChanged(mass_, text(e.reason()));
  }
}

void SimulatorWindow::showDrawing(const DocumentData& doc) {
  titleBlock_->setDrawing(&doc);
  rebuildHint_->setVisible(doc.properties != doc.rebuiltProperties);

  setIfChanged(sheet_,
               QStringLiteral("%1 · Format-Code %2 · Maßstab %3:%4")
                   .arg(text(doc.sheet.name), number(doc.sheet.format),
                        number(doc.sheet.scaleNumerator), number(doc.sheet.scaleDenominator)));

  // Views and layers are rebuilt only when what they show changed.
  QStringList views;
  for (const ViewData& v : doc.views) {
    views << text(v.name) << text(v.model) << text(v.configuration)
          << (session_.findByPath(v.model) ? QStringLiteral("1") : QStringLiteral("0"));
    for (const DimensionData& d : v.dimensions) views << dimensionKey(d);
  }
  views << text(doc.sheet.name);
  for (const DimensionData& d : doc.sheet.dimensions) views << dimensionKey(d);
  if (views != viewsShown_) {
    viewsShown_ = views;
    fillViews(doc);
  }

  QStringList layers;
  for (const LayerData& l : doc.layers) {
    layers << text(l.name) +
                  (l.visible ? QStringLiteral(" — sichtbar") : QStringLiteral(" — ausgeblendet"));
  }
  if (layers != layersShown_) {
    layersShown_ = layers;
    layers_->clear();
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
      auto* item = new QListWidgetItem(layers[qsizetype(i)]);
      if (!doc.layers[i].visible) item->setForeground(Qt::gray);
      layers_->addItem(item);
    }
  }
}

void SimulatorWindow::fillViews(const DocumentData& doc) {
  views_->clear();
  auto addDimensions = [](QTreeWidgetItem* parent, const std::vector<DimensionData>& dims) {
    for (const DimensionData& d : dims) {
      const bool fit = d.toleranceType == cad::swTolFIT || d.toleranceType == cad::swTolFITWITHTOL;
      auto* item = new QTreeWidgetItem(parent);
      item->setText(0, d.name.empty() ? QStringLiteral("(ohne Namen)") : text(d.name));
      item->setToolTip(0, item->text(0));
      item->setText(1, number(d.value) + QStringLiteral(" mm, ") +
                           (fit ? text(d.fitValues) : QStringLiteral("keine Passung")));
      item->setToolTip(1, QStringLiteral("Toleranztyp %1").arg(d.toleranceType));
      if (!fit) item->setForeground(1, Qt::gray);
    }
  };
  // Built apart and inserted at once, so the value column is measured once, not per row.
  QList<QTreeWidgetItem*> items;
  for (const ViewData& v : doc.views) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QStringLiteral("%1: %2 (%3)")
                         .arg(text(v.name), text(fileName(v.model)), text(v.configuration)));
    item->setToolTip(0, text(v.model));
    if (!session_.findByPath(v.model)) {
      item->setForeground(0, Qt::red);
      item->setToolTip(0, text(v.model) + QStringLiteral(" (der Sitzung unbekannt)"));
    }
    addDimensions(item, v.dimensions);
    items << item;
  }
  if (!doc.sheet.dimensions.empty()) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text(doc.sheet.name) + QStringLiteral(" (Blattansicht)"));
    addDimensions(item, doc.sheet.dimensions);
    items << item;
  }
  views_->addTopLevelItems(items);
  // A view's line spans both columns; only an item in the tree can be told so.
  for (QTreeWidgetItem* item : items) item->setFirstColumnSpanned(true);
  views_->expandAll();
}

void SimulatorWindow::updateButtons() {
  const DocumentPtr doc = selected();
  activate_->setEnabled(doc && doc != session_.active());
  load_->setEnabled(doc && !doc->loaded);
  close_->setEnabled(doc && doc->loaded && doc->visible);
  saveAs_->setEnabled(doc != nullptr);
  const QListWidgetItem* configuration = configurations_->currentItem();
  activateConfiguration_->setEnabled(doc && doc->loaded && configuration &&
                                     configuration->data(Qt::UserRole).toString() !=
                                         text(doc->activeConfiguration));
}

void SimulatorWindow::tell(const QString& message, bool failure) {
  message_->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
  message_->setText(message);
}

void SimulatorWindow::activateSelected() {
  const DocumentPtr doc = selected();
  if (!doc) return;
  session_.activate(doc);
  tell(QStringLiteral("»%1« ist das aktive Dokument.").arg(text(doc->title)));
  refresh();
}

void SimulatorWindow::loadSelected() {
  const DocumentPtr doc = selected();
  if (!doc) return;
  if (session_.open(doc->path)) {
    tell(QStringLiteral("»%1« ist geladen (ohne Fenster).").arg(text(doc->title)));
  }
  refresh();
}

void SimulatorWindow::closeSelected() {
  const DocumentPtr doc = selected();
  if (!doc) return;
  session_.close(doc);
  tell(session_.contains(*doc)
           ? QStringLiteral("»%1« ist geschlossen.").arg(text(doc->title))
           : QStringLiteral("»%1« ist geschlossen; nie gespeichert, ist es nicht mehr in der "
                            "Sitzung.")
                 .arg(text(doc->title)));
  refresh();
}

void SimulatorWindow::saveSelectedAs() {
  const DocumentPtr doc = selected();
  if (!doc) return;
  std::weak_ptr<DocumentData> target = doc;
  pathQuery_(this, text(doc->title), suggestedPath(*doc), [this, target](const QString& answer) {
    const DocumentPtr doc = target.lock();
    if (!doc || !session_.contains(*doc)) {
      tell(QStringLiteral("Nicht gespeichert: das Dokument ist nicht mehr in der Sitzung."), true);
      return;
    }
    const std::string before = doc->title;
    try {
      session_.saveAs(doc, answer.trimmed().toStdString());
      tell(QStringLiteral("»%1« ist gespeichert unter %2.").arg(text(before), text(doc->path)));
    } catch (const std::invalid_argument& e) {
      tell(QStringLiteral("Nicht gespeichert: %1").arg(text(e.what())), true);
    }
    refresh();
  });
}

void SimulatorWindow::activateConfiguration() {
  const DocumentPtr doc = selected();
  const QListWidgetItem* item = configurations_->currentItem();
  if (!doc || !item) return;
  const std::string name = item->data(Qt::UserRole).toString().toStdString();
  if (!doc->configuration(name)) return;
  doc->activeConfiguration = name;
  tell(QStringLiteral("»%1« zeigt die Konfiguration »%2«.").arg(text(doc->title), text(name)));
  refresh();
}

void SimulatorWindow::saveWholeSession() {
  try {
    sim::saveSession(session_, sessionFile_);
    tell(QStringLiteral("Sitzung gespeichert in %1.")
             .arg(QString::fromStdString(sessionFile_.string())));
  } catch (const std::exception& e) {
    tell(QStringLiteral("Sitzung nicht gespeichert: %1").arg(text(e.what())), true);
  }
}

}  // namespace bk::sim

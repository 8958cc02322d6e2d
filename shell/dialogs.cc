/*
 * Builds the settings dialog, whose three folder fields are checked by CheckRunSettings and
 * remembered in QSettings, the about dialog and a self-deleting splash window. All buttons come
 * from PlainButton, and the settings dialog swallows Enter and Escape, so it closes only through
 * its OK and Cancel buttons or the window frame. Browse buttons ask Hooks() for a folder and
 * convert the choice before it reaches a field.
 */
#include "shell/dialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "run/messages.h"
#include "shell/command_ids.h"
#include "shell/icons.h"
#include "shell/shell_hooks.h"

namespace qm {

namespace {

// Return is the main keyboard's key and Enter the keypad's; both count.
bool IsEnterOrEscape(const QKeyEvent* event) {
  int key = event->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// QDialog makes its push buttons auto-default, so the focused one would take Enter; every button
// these dialogs create is made here.
QPushButton* PlainButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // Enter must not press a button of these dialogs.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// A group box with an edit box and a "..." browse button.
QLineEdit* AddPathGroup(QVBoxLayout* layout, QWidget* parent, const char* title, int editId, int buttonId,
                        QPushButton** browse) {
  // The group owns the edit and the button, whose object names are their decimal ids (the database
  // edit is "1000"). The browse button goes back through *browse for the caller to connect, and
  // the edit's stretch of 1 gives it the spare width.
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  auto* row = new QHBoxLayout(group);
  auto* edit = new QLineEdit(group);
  edit->setObjectName(QString::number(editId));
  edit->setMinimumWidth(360);
  *browse = PlainButton(QStringLiteral("..."), group);
  (*browse)->setObjectName(QString::number(buttonId));
  (*browse)->setFixedWidth(32);
  row->addWidget(edit, 1);
  row->addWidget(*browse);
  layout->addWidget(group);
  return edit;
}

}  // namespace

CKorvaneFileSettingDlg::CKorvaneFileSettingDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select Database File"));
  auto* layout = new QVBoxLayout(this);
  // Filled by AddPathGroup; connected only once all three groups exist.
  QPushButton* browseDatabase = nullptr;
  QPushButton* browseTemp = nullptr;
  QPushButton* browseLog = nullptr;
  m_database = AddPathGroup(layout, this, "Select MySQL Database File:", IDC_DATABASE_EDIT, IDC_DATABASE_BROWSE,
                            &browseDatabase);
  m_temp = AddPathGroup(layout, this, "Select Temporary Path:", IDC_TEMP_EDIT, IDC_TEMP_BROWSE, &browseTemp);
  m_log = AddPathGroup(layout, this, "Select Log File Path:", IDC_LOG_EDIT, IDC_LOG_BROWSE, &browseLog);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  m_ok = PlainButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("3"));
  auto* cancel = PlainButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("4"));
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // A stored folder wins over the default even when empty; the defaults fill only keys never
  // stored.
  RunSettingsDefaults defaults = DefaultRunSettings();
  QSettings stored;
  m_database->setText(stored.value(kOpenDatabaseFolderKey, QString::fromStdString(defaults.database)).toString());
  m_temp->setText(stored.value(kOpenTempFolderKey, QString::fromStdString(defaults.temp)).toString());
  m_log->setText(stored.value(kOpenLogFolderKey, QString::fromStdString(defaults.log)).toString());

  connect(browseDatabase, &QPushButton::clicked, this, &CKorvaneFileSettingDlg::OnBrowseDatabase);
  connect(browseTemp, &QPushButton::clicked, this, &CKorvaneFileSettingDlg::OnBrowseTemp);
  connect(browseLog, &QPushButton::clicked, this, &CKorvaneFileSettingDlg::OnBrowseLog);
  connect(m_ok, &QPushButton::clicked, this, &CKorvaneFileSettingDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CKorvaneFileSettingDlg::OnOK() {
  // An empty result means every check passed and m_settings holds the settings; any other text is
  // shown as a message and the dialog stays open with nothing stored.
  std::string why = CheckRunSettings(m_database->text().toStdString(), m_temp->text().toStdString(),
                                     m_log->text().toStdString(), &m_settings);
  if (!why.empty()) {
    Hooks().message(this, QString::fromStdString(why), MessageIcon::kInformation);
    return;
  }
  // The raw field texts are stored, and only after the checks pass, so the next dialog opens with
  // the last accepted folders.
  QSettings stored;
  stored.setValue(kOpenDatabaseFolderKey, m_database->text());
  stored.setValue(kOpenTempFolderKey, m_temp->text());
  stored.setValue(kOpenLogFolderKey, m_log->text());
  accept();
}

void CKorvaneFileSettingDlg::OnBrowseDatabase() {
  QString chosen = Hooks().browseFolder(this, QStringLiteral("Select location to choose database file."));
  // An empty choice is a cancelled browse and leaves the field as it was.
  if (!chosen.isEmpty()) m_database->setText(QString::fromStdString(BrowsedFolderText(chosen.toStdString())));
}

void CKorvaneFileSettingDlg::OnBrowseTemp() {
  QString chosen = Hooks().browseFolder(this, QStringLiteral("Select location for temporary path."));
  if (!chosen.isEmpty()) m_temp->setText(QString::fromStdString(BrowsedFolderText(chosen.toStdString())));
}

void CKorvaneFileSettingDlg::OnBrowseLog() {
  QString chosen = Hooks().browseFolder(this, QStringLiteral("Select location to save Log file."));
  if (chosen.isEmpty()) return;
  std::string text = BrowsedLogFolderText(chosen.toStdString());
  // Unlike the other two, the log folder's conversion can give nothing, and then the field keeps
  // its text.
  if (!text.empty()) m_log->setText(QString::fromStdString(text));
}

void CKorvaneFileSettingDlg::keyPressEvent(QKeyEvent* event) {
  // Accepting the event stops QDialog's own handling, which would reject on Escape and press a
  // default button on Enter.
  if (IsEnterOrEscape(event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

CKorvaneAboutDlg::CKorvaneAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kProductCaption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(64, 64));
  top->addWidget(icon);
  auto* lines = new QVBoxLayout();
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(15);
  font.setWeight(QFont::DemiBold);  // 600
  const char* texts[] = {kProductCaption, "Reads MySQL and MariaDB data folders from their files.",
                         "No server is needed: tables, views and triggers are read directly."};
  for (const char* text : texts) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setFont(font);
    lines->addWidget(label);
  }
  top->addLayout(lines, 1);
  layout->addLayout(top);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = PlainButton(QStringLiteral("OK"), this);
  row->addWidget(ok);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CKorvaneAboutDlg::keyPressEvent(QKeyEvent* event) {
  if (IsEnterOrEscape(event)) {
    event->accept();
    // Here both keys close the dialog: Escape as rejected, Enter as accepted.
    if (event->key() == Qt::Key_Escape) {
      reject();
    } else {
      accept();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Closing deletes the window, so no pointer to it may be used after the fade-out; the
  // translucent background keeps the area outside the rounded card see-through.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(420, 240);
  // Centres on the primary screen's full geometry; without a screen the window keeps its place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void CSplashScreenEx::Start() {
  // Opacity is zero before show so the window never flashes at full strength. It fades in over
  // 0-500 ms after Start, holds, fades out over 2000-2200 ms from its current opacity, then closes
  // and so is deleted. Each animation is a child deleted when it stops, and the timer's context
  // drops the callback if the window is gone first.
  setWindowOpacity(0.0);
  show();
  auto* fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
  fadeIn->setDuration(500);
  fadeIn->setStartValue(0.0);
  fadeIn->setEndValue(1.0);
  fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
  QTimer::singleShot(2000, this, [this] {
    auto* fadeOut = new QPropertyAnimation(this, "windowOpacity", this);
    fadeOut->setDuration(200);
    fadeOut->setStartValue(windowOpacity());
    fadeOut->setEndValue(0.0);
    connect(fadeOut, &QPropertyAnimation::finished, this, &QWidget::close);
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

void CSplashScreenEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The card is inset 6 px, so its shadow, drawn 4 px lower and to the right, still ends 2 px
  // inside the 420x240 window; the card itself is 408x228.
  QRectF card = QRectF(rect()).adjusted(6, 6, -6, -6);
  // The shadow, then the card.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(card.translated(4, 4), 14, 14);
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, QColor(0x2B, 0x5C, 0x9E));
  fill.setColorAt(1, QColor(0x12, 0x2E, 0x58));
  p.setBrush(fill);
  p.drawRoundedRect(card, 14, 14);
  p.drawPixmap(QPointF(card.left() + 28, card.top() + 40), ApplicationIcon().pixmap(96, 96));
  p.setPen(Qt::white);
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRectF(card.left() + 140, card.top() + 56, 250, 44), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Quarrimend"));
  QFont small(QStringLiteral("Arial"));
  small.setPixelSize(14);
  p.setFont(small);
  p.drawText(QRectF(card.left() + 142, card.top() + 100, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("MySQL / MariaDB data folder reader"));
  // Right-aligned 20 px inside the card's right edge and 34 px above its bottom.
  p.drawText(QRectF(card.left(), card.bottom() - 34, card.width() - 20, 24), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("v22.08"));
}

}  // namespace qm

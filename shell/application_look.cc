/*
 * Turns a look id (210-218) into a Qt style and a palette built from six colours, installs both on
 * the application, and keeps the chosen id in QSettings. LookName, LookPalette and
 * ApplyApplicationLook all reach their entry through LookOf, so any int is accepted and an unknown
 * one behaves as 215.
 */
#include "shell/application_look.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include "shell/command_ids.h"

namespace qm {

namespace {

// One look: its command id, menu text, the QStyleFactory key of its style, and six colours;
// QColor(QRgb) ignores the zero alpha byte, so they come out opaque.
struct Look {
  int id;
  const char* name;
  const char* style;
  QRgb window, base, alternate, text, button, highlight;
};

// window, base, alternate rows, text, button face, selection.
const Look kLooks[] = {
    {ID_VIEW_APPLOOK_WIN_2000, "Windows 2000", "Windows", 0xD4D0C8, 0xFFFFFF, 0xF4F2EE, 0x000000, 0xD4D0C8,
     0x0A246A},
    {ID_VIEW_APPLOOK_OFF_XP, "Office XP", "Fusion", 0xF2F0EB, 0xFFFFFF, 0xF7F6F2, 0x000000, 0xEAE7DF, 0x316AC5},
    {ID_VIEW_APPLOOK_WIN_XP, "Windows XP", "Fusion", 0xECE9D8, 0xFFFFFF, 0xF6F4EA, 0x000000, 0xF0EEE2,
     0x316AC5},
    {ID_VIEW_APPLOOK_OFF_2003, "Office 2003", "Fusion", 0xD8E6F8, 0xFFFFFF, 0xEEF4FC, 0x000000, 0xC4DAF6,
     0xF8C870},
    {ID_VIEW_APPLOOK_VS_2005, "Visual Studio 2005", "Fusion", 0xEEEDE5, 0xFFFFFF, 0xF7F6F0, 0x000000,
     0xE2E0D4, 0x3169C6},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 (Blue Style)", "Fusion", 0xDCE7F5, 0xFFFFFF, 0xF0F5FC,
     0x15428B, 0xC9DBF2, 0x7DA2CE},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 (Black Style)", "Fusion", 0x353535, 0x1F1F1F, 0x2A2A2A,
     0xE8E8E8, 0x464646, 0xC68A22},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 (Silver Style)", "Fusion", 0xE6EAEE, 0xFFFFFF, 0xF3F5F7,
     0x2B3A4A, 0xD5DBE2, 0x8FA0B5},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 (Aqua Style)", "Fusion", 0xD9EEF0, 0xFFFFFF, 0xEEF8F9,
     0x12474D, 0xBFE2E6, 0x4AA7B0},
};

const Look& LookOf(int id) {
  for (const Look& look : kLooks) {
    if (look.id == id) return look;
  }
  // The fallback indexes by id minus 210, which lands on entry 5 (id 215) only because kLooks
  // lists the looks in id order from 210.
  return kLooks[ID_VIEW_APPLOOK_OFF_2007_BLUE - ID_VIEW_APPLOOK_WIN_2000];
}

// Uses Qt's weighted grey level: the black look's highlight 0xC68A22 gives (198*11+138*16+34*5)/32
// = 142, not dark, so its selected text is black.
bool IsDark(QRgb colour) { return qGray(colour) < 128; }

}  // namespace

QString LookName(int id) { return QString::fromUtf8(LookOf(id).name); }

QPalette LookPalette(int id) {
  const Look& look = LookOf(id);
  QColor text(look.text);
  // The two-colour constructor derives the shaded roles from the button colour; the roles set
  // below override what it derived.
  QPalette p(QColor(look.button), QColor(look.window));
  p.setColor(QPalette::Window, QColor(look.window));
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(look.base));
  p.setColor(QPalette::AlternateBase, QColor(look.alternate));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(look.button));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(look.highlight));
  p.setColor(QPalette::HighlightedText, IsDark(look.highlight) ? Qt::white : Qt::black);
  p.setColor(QPalette::ToolTipBase, IsDark(look.window) ? QColor(0x50, 0x50, 0x50) : QColor(0xFF, 0xFB, 0xE6));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, IsDark(look.window) ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x60, 0x60, 0x60));
  QColor disabled = IsDark(look.window) ? QColor(0x80, 0x80, 0x80) : QColor(0x90, 0x90, 0x90);
  p.setColor(QPalette::Disabled, QPalette::Text, disabled);
  p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
  return p;
}

void ApplyApplicationLook(int id) {
  const Look& look = LookOf(id);
  // QStyleFactory::create returns null for a key the Qt build lacks; then Fusion is tried, and
  // failing that the current style stays. The palette comes after, since switching style resets
  // the application palette.
  if (QStyle* style = QStyleFactory::create(QString::fromUtf8(look.style))) {
    QApplication::setStyle(style);
  } else if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  QApplication::setPalette(LookPalette(id));
}

int ReadApplicationLook() {
  QSettings settings;
  bool ok = false;
  // A stored value that is not a number fails toInt and reads as 215; a number outside 210-218 is
  // returned as stored and shows as 215 through LookOf.
  int id = settings.value(QString::fromUtf8(kApplicationLookKey), kDefaultApplicationLook).toInt(&ok);
  return ok ? id : kDefaultApplicationLook;
}

void WriteApplicationLook(int id) {
  QSettings settings;
  settings.setValue(QString::fromUtf8(kApplicationLookKey), id);
}

}  // namespace qm

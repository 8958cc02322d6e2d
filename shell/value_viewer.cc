/*
 * Shows one value in a dialog. ShowValue turns the value into m_bytes and fills the text page. For
 * binary kinds it also fills the hex page from HexDump, then writes a details line. Copy then
 * reads whichever page is current, and Save writes m_bytes through the save-file and message
 * hooks, so tests can answer those dialogs. The two text pages are made once in the constructor
 * and added again as tabs on each ShowValue.
 */
#include "shell/value_viewer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/shell_hooks.h"
#include "values/value_text.h"

namespace qm {

namespace {

// Monospace pages do not wrap and ask for a typewriter-style font, so hex columns stay aligned.
// Other pages wrap at the widget's width.
QPlainTextEdit* NewPage(QWidget* parent, bool monospace) {
  auto* page = new QPlainTextEdit(parent);
  page->setReadOnly(true);
  page->setLineWrapMode(monospace ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  if (monospace) {
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    page->setFont(mono);
  }
  return page;
}

// Bytes as text: UTF-8 where they are (others as U+FFFD), control
// characters other than tab and line breaks as a middle dot.
QString BytesAsText(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  // Only UTF-16 units below 0x20 are replaced, so the bytes 41 00 42 show as "A·B".
  for (QChar& c : text) {
    if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
      c = QChar(0x00B7);
  }
  return text;
}

QString Count(qsizetype n, const char* unit) {
  // A fixed US English locale groups digits the same way on every system, so 1234 becomes "1,234
  // bytes".
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qlonglong>(n)) + QLatin1Char(' ') + QString::fromUtf8(unit);
}

}  // namespace

QString HexDump(const QByteArray& bytes, qsizetype limit) {
  static const char kDigits[] = "0123456789abcdef";
  // The dump stops at the limit. With 20 bytes there are two lines, and the second holds 4 bytes
  // and 12 blank slots.
  const qsizetype shown = std::min(bytes.size(), limit);
  QString out;
  // Each dump line needs about 80 characters, so the output is reserved once rather than grown
  // line by line.
  out.reserve((shown / 16 + 1) * 80);
  for (qsizetype line = 0; line < shown; line += 16) {
    // The offset is 8 zero-padded hex digits, so the second line starts "00000010".
    out += QStringLiteral("%1  ").arg(static_cast<qulonglong>(line), 8, 16, QLatin1Char('0'));
    QString printable;
    for (qsizetype i = line; i < line + 16; ++i) {
      if (i < shown) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out += QLatin1Char(kDigits[b >> 4]);
        out += QLatin1Char(kDigits[b & 15]);
        printable += b >= 0x20 && b < 0x7F ? QLatin1Char(static_cast<char>(b)) : QLatin1Char('.');
      } else {
        // A missing byte takes two spaces, so a short last line still lines its printable column
        // up with the lines above.
        out += QStringLiteral("  ");
      }
      out += QLatin1Char(' ');
      // An extra space after the eighth byte splits each line into two groups of eight.
      if (i == line + 7) out += QLatin1Char(' ');
    }
    out += QStringLiteral(" |") + printable + QStringLiteral("|\n");
  }
  // The note is added only when the dump was cut short by the limit.
  if (shown < bytes.size())
    out += QStringLiteral("... the first %1 of %2 bytes are shown; Save to file writes them all\n")
               .arg(shown)
               .arg(bytes.size());
  return out;
}

CValueViewer::CValueViewer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("valueViewer"));
  setWindowTitle(QStringLiteral("Value"));
  resize(720, 480);
  m_details = new QLabel(this);
  m_details->setTextFormat(Qt::PlainText);
  m_details->setWordWrap(true);
  m_pages = new QTabWidget(this);
  m_text = NewPage(this, false);
  m_hex = NewPage(this, true);
  // Shown only as pages of the tab widget.
  m_text->hide();
  m_hex->hide();
  m_copy = new QPushButton(QStringLiteral("Copy"), this);
  m_save = new QPushButton(QStringLiteral("Save to file..."), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Without this, focusing Copy or Save would make it the button that Enter presses in the dialog.
  m_copy->setAutoDefault(false);
  m_save->setAutoDefault(false);
  connect(m_copy, &QPushButton::clicked, this, &CValueViewer::OnCopy);
  connect(m_save, &QPushButton::clicked, this, &CValueViewer::OnSave);
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_copy);
  buttons->addWidget(m_save);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_details);
  layout->addWidget(m_pages, 1);
  layout->addLayout(buttons);
}

void CValueViewer::ShowValue(const QString& title, const Value& v, const QString& fileName, const QString& problem) {
  m_fileName = fileName;
  // Clearing the tab widget removes the tabs but keeps the two pages, which are reused below.
  // Text() and Hex() check tab membership, so a page left out this time reads as empty.
  m_pages->clear();
  m_hex->clear();
  QString details;
  // GEOMETRY values are shown like binary ones, as a hex dump plus text.
  const bool binary = v.kind == ValueKind::kBinary || v.kind == ValueKind::kGeometry;
  if (v.kind == ValueKind::kString || binary) {
    m_bytes = QByteArray(v.bytes.data(), static_cast<qsizetype>(v.bytes.size()));
  } else if (v.IsNull()) {
    m_bytes.clear();
  } else {
    // Any other kind that is not NULL is stored as its ExactText, so Save writes that text.
    m_bytes = QByteArray::fromStdString(ExactText(v));
  }
  if (binary) {
    m_hex->setPlainText(HexDump(m_bytes));
    m_text->setPlainText(BytesAsText(m_bytes));
    m_pages->addTab(m_hex, QStringLiteral("Hex"));
    m_pages->addTab(m_text, QStringLiteral("Text"));
    details = Count(m_bytes.size(), "bytes");
  } else {
    m_text->setPlainText(v.IsNull() ? QStringLiteral("NULL") : QString::fromUtf8(m_bytes));
    m_pages->addTab(m_text, QStringLiteral("Text"));
    if (v.IsNull()) {
      details = QStringLiteral("NULL");
    } else if (v.kind == ValueKind::kString) {
      details = Count(QString::fromUtf8(m_bytes).size(), "characters") + QStringLiteral(", ") +
                Count(m_bytes.size(), "bytes");
    }
  }
  // External values override any details set above.
  if (v.kind == ValueKind::kExternal) details = QStringLiteral("kept on BLOB pages; not read");
  if (!problem.isEmpty()) details += (details.isEmpty() ? QString() : QStringLiteral("; ")) + problem;
  m_details->setText(title + (details.isEmpty() ? QString() : QStringLiteral(" (") + details + QLatin1Char(')')));
  setWindowTitle(title);
  // A NULL value has no bytes, so saving it is disabled.
  m_save->setEnabled(!v.IsNull());
  m_text->moveCursor(QTextCursor::Start);
}

QString CValueViewer::Text() const { return m_pages->indexOf(m_text) >= 0 ? m_text->toPlainText() : QString(); }

QString CValueViewer::Hex() const { return m_pages->indexOf(m_hex) >= 0 ? m_hex->toPlainText() : QString(); }

QString CValueViewer::Details() const { return m_details->text(); }

void CValueViewer::OnCopy() {
  // Copies whatever the current tab holds, so on the Hex tab this is the dump text, which may be
  // cut at the limit, and not the raw bytes.
  auto* page = qobject_cast<QPlainTextEdit*>(m_pages->currentWidget());
  if (page) QGuiApplication::clipboard()->setText(page->toPlainText());
}

void CValueViewer::OnSave() {
  QString path = Hooks().saveFile(this, QStringLiteral("Save value"), m_fileName, QStringLiteral("All Files (*)"));
  if (path.isEmpty()) return;
  QFile file(path);
  // Fails on an open error or on a short write. The file is closed when it goes out of scope.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_bytes) != m_bytes.size()) {
    Hooks().message(this, QStringLiteral("The value could not be written to ") + path, MessageIcon::kError);
    return;
  }
}

}  // namespace qm

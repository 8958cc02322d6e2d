// CValueViewer: the whole of one value of the record list, read in full
// (the list shows placeholders for long and binary values). Character data
// shows as text; binary data (and GEOMETRY) as a hex dump and as text;
// any other value as the server's SELECT returns it. "Copy" copies the
// text of the page on show, "Save to file" writes the value's bytes as
// stored (character data in UTF-8).
#ifndef QUARRIMEND_SHELL_VALUE_VIEWER_H_
#define QUARRIMEND_SHELL_VALUE_VIEWER_H_

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "values/value.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qm {

// A hex dump shows at most this many bytes; Save to file writes them all.
constexpr qsizetype kHexDumpLimit = qsizetype{1} << 20;

// "00000010  41 42 ... 50  |AB..P|": 16 bytes a line.
QString HexDump(const QByteArray& bytes, qsizetype limit = kHexDumpLimit);

class CValueViewer : public QDialog {
  Q_OBJECT

 public:
  explicit CValueViewer(QWidget* parent = nullptr);

  // Shows v: title names it ("students.name, row 3"), fileName is the name
  // Save to file suggests, problem (when not empty) says what could not
  // be read of it.
  void ShowValue(const QString& title, const Value& v, const QString& fileName, const QString& problem = QString());

  // The text of the "Text" page and the "Hex" page (empty when not shown).
  QString Text() const;
  QString Hex() const;
  // What Save to file writes.
  const QByteArray& Bytes() const { return m_bytes; }
  QString Details() const;
  QTabWidget* Pages() const { return m_pages; }
  QPushButton* CopyButton() const { return m_copy; }
  QPushButton* SaveButton() const { return m_save; }

  void OnCopy();
  void OnSave();

 private:
  QLabel* m_details;
  QTabWidget* m_pages;
  QPlainTextEdit* m_text;
  QPlainTextEdit* m_hex;
  QPushButton* m_copy;
  QPushButton* m_save;
  QByteArray m_bytes;
  QString m_fileName;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_VALUE_VIEWER_H_

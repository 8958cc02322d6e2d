/*
 * Lets the user choose between saving recovered data into a server and writing scripts into a
 * folder, and writes the choice into the shared AppValues only when OK succeeds. SetMode keeps the
 * two radio buttons and their controls in step. The connection test runs on a worker thread while
 * a local loop keeps events flowing, and its outcome sets m_bConnectionTested. In database mode
 * OnOK accepts only after a passed test: the first OK without one runs the test and stores the
 * settings, and a second OK closes the dialog.
 */
#include "shell/save_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSysInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "shell/command_ids.h"
#include "shell/shell_hooks.h"

namespace qm {

namespace {

constexpr char kPrompt[] = "Choose the saving mode and click OK button to continue the process";
constexpr char kEnterServer[] = "Please enter Server name.";
constexpr char kEnterUser[] = "Please enter user name.";
constexpr char kEnterPort[] = "Please enter port number.";
constexpr char kTestUnsuccessful[] = "Test connection is unsuccessful.Saving in database cannot be done.";
constexpr char kSelectDestination[] = "Please select valid destination folder path.";
constexpr char kChooseFolder[] = "Please choose a folder.";

// Puts a label in column 0 and an edit in column 1 of the given grid row, naming the edit with its
// control id.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* label, int id, QWidget* parent) {
  grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, 0);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  grid->addWidget(edit, row, 1);
  return edit;
}

QPushButton* Button(const QString& text, int id, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  button->setToolTip(tip);
  // Not auto-default: a button does not become the dialog's default just by taking focus.
  button->setAutoDefault(false);
  return button;
}

void Tell(QWidget* owner, const QString& text) { Hooks().message(owner, text, MessageIcon::kInformation); }

}  // namespace

savedlgoption::savedlgoption(AppValues& app, QWidget* parent) : QDialog(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Save Database"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8(kPrompt), this));

  m_database = new QRadioButton(QStringLiteral("Save in database"), this);
  m_database->setObjectName(QString::number(IDC_SAVE_IN_DATABASE));
  layout->addWidget(m_database);
  auto* grid = new QGridLayout();
  m_server = AddEdit(grid, 0, "Server:", IDC_SERVER, this);
  m_port = AddEdit(grid, 1, "Port:", IDC_PORT, this);
  m_user = AddEdit(grid, 2, "User:", IDC_USER, this);
  m_password = AddEdit(grid, 3, "Password:", IDC_PASSWORD, this);
  m_password->setEchoMode(QLineEdit::Password);
  m_test = Button(QStringLiteral("Test Connection"), IDC_TEST_CONNECTION, QStringLiteral("Test connection"), this);
  grid->addWidget(m_test, 4, 1, Qt::AlignRight);
  layout->addLayout(grid);

  m_script = new QRadioButton(QStringLiteral("Save as Script"), this);
  m_script->setObjectName(QString::number(IDC_SAVE_AS_SCRIPT));
  layout->addWidget(m_script);
  auto* folderRow = new QHBoxLayout();
  folderRow->addWidget(new QLabel(QStringLiteral("Saving Folder:"), this));
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(QString::number(IDC_SAVING_FOLDER));
  m_folder->setReadOnly(true);
  m_folder->setMinimumWidth(300);
  folderRow->addWidget(m_folder, 1);
  m_browse = Button(QStringLiteral("..."), IDC_BROWSE_SAVING_FOLDER, QString(), this);
  m_browse->setFixedWidth(32);
  folderRow->addWidget(m_browse);
  layout->addLayout(folderRow);

  m_deletedRows = new QCheckBox(QStringLiteral("Also save deleted rows, into a table <table>_deleted each"), this);
  m_deletedRows->setObjectName(QString::number(IDC_SAVE_DELETED_ROWS));
  m_deletedRows->setToolTip(
      QStringLiteral("The rows deleted from each table whose records are still in its files go into a table of "
                     "their own, never into the table itself; a value the deletion wrote over is saved as NULL"));
  layout->addWidget(m_deletedRows);

  m_busy = new QProgressBar(this);
  m_busy->setRange(0, 0);  // moving while a test runs
  m_busy->setTextVisible(false);
  m_busy->setVisible(false);
  layout->addWidget(m_busy);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  m_ok = Button(QStringLiteral("OK"), 1, QStringLiteral("OK"), this);
  m_cancel = Button(QStringLiteral("Cancel"), 2, QStringLiteral("Cancel"), this);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  connect(m_database, &QRadioButton::clicked, this, &savedlgoption::OnSaveInDatabase);
  connect(m_script, &QRadioButton::clicked, this, &savedlgoption::OnSaveAsScript);
  connect(m_browse, &QPushButton::clicked, this, &savedlgoption::OnBrowseFolder);
  connect(m_test, &QPushButton::clicked, this, &savedlgoption::OnTestConnection);
  connect(m_ok, &QPushButton::clicked, this, &savedlgoption::OnOK);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The local server by the name this computer gives itself.
  m_server->setText(QSysInfo::machineHostName());
  m_port->setText(QStringLiteral("3306"));
  m_user->setText(QStringLiteral("root"));
  // Starts in database mode, which enables the server fields and disables the folder row.
  OnSaveInDatabase();
  m_bConnectionTested = false;
}

void savedlgoption::OnSaveInDatabase() { SetMode(true); }

void savedlgoption::OnSaveAsScript() { SetMode(false); }

void savedlgoption::SetMode(bool database) {
  m_database->setChecked(database);
  m_script->setChecked(!database);
  m_folder->setEnabled(!database);
  m_browse->setEnabled(!database);
  // The casts give the initializer list a single element type, QWidget*.
  for (QWidget* w : {static_cast<QWidget*>(m_server), static_cast<QWidget*>(m_port),
                     static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
                     static_cast<QWidget*>(m_test)})
    w->setEnabled(database);
}

void savedlgoption::OnBrowseFolder() {
  // If the hook returns an empty text, the folder field is emptied and OnOK then refuses script
  // mode.
  m_folder->setText(Hooks().browseFolder(this, QString::fromUtf8(kChooseFolder)));
}

ServerSettings savedlgoption::TypedSettings() const {
  ServerSettings s;
  s.host = m_server->text().toStdString();
  s.port = m_port->text().toStdString();
  s.user = m_user->text().toStdString();
  s.password = m_password->text().toStdString();
  return s;
}

void savedlgoption::SetTesting(bool testing) {
  m_busy->setVisible(testing);
  // OK and Cancel are disabled along with Test, so the dialog cannot close while the worker thread
  // still writes into OnTestConnection's locals.
  for (QPushButton* b : {m_test, m_ok, m_cancel}) b->setEnabled(!testing);
}

void savedlgoption::OnTestConnection() {
  // The checks run in this order, so only the first empty field is reported; the password may be
  // empty.
  if (m_server->text().isEmpty()) return Tell(this, QString::fromUtf8(kEnterServer));
  if (m_user->text().isEmpty()) return Tell(this, QString::fromUtf8(kEnterUser));
  if (m_port->text().isEmpty()) return Tell(this, QString::fromUtf8(kEnterPort));

  // A server that does not answer must not freeze the window: the test runs
  // on its own thread (the client gives up after a few seconds) while the
  // window goes on handling events.
  ServerSettings settings = TypedSettings();
  bool succeeded = false;
  std::string message;
  std::atomic<bool> done{false};
  SetTesting(true);
  std::thread test([&] {
    message = Hooks().testConnection(settings, &succeeded);
    done = true;
  });
  // Each pass handles events for up to 20 ms, then sleeps 5 ms so the loop does not spin when no
  // events are queued; done is atomic because the worker sets it.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done) QThread::msleep(5);
  }
  // join() waits only for the worker's last moment after done is set, and it must come before
  // message and succeeded are read.
  test.join();
  SetTesting(false);
  // The message is shown whether the test passed or failed.
  Tell(this, QString::fromStdString(message));
  // A pass sets the flag; a failure clears it only when the message is empty or lacks a final line
  // break, and otherwise the earlier value stays.
  if (succeeded) {
    m_bConnectionTested = true;
  } else if (message.empty() || message.back() != '\n') {
    // "Connection is Failed": the client failed without an error text.
    m_bConnectionTested = false;
  }
}

void savedlgoption::StoreServerSettings() {
  // In the shown code only this path sets m_bSaveInDatabase to true, so it is true only after a
  // tested connection.
  m_app.m_bSaveInDatabase = true;
  m_app.m_strDbServer = m_server->text().toStdString();
  m_app.m_strDbUser = m_user->text().toStdString();
  m_app.m_strDbPort = m_port->text().toStdString();
  m_app.m_strDbPassword = m_password->text().toStdString();
}

void savedlgoption::OnOK() {
  if (m_database->isChecked()) {
    // Script mode is cleared before the test, so it stays cleared even when the dialog does not
    // close.
    m_app.m_bSaveAsScript = false;
    if (m_bConnectionTested) {
      StoreServerSettings();
      accept();
      return;
    }
    OnTestConnection();
    if (m_bConnectionTested) {
      // Stored; the next OK closes the dialog.
      StoreServerSettings();
    } else {
      Tell(this, QString::fromUtf8(kTestUnsuccessful));
    }
    return;
  }
  // Script mode clears the database flag before the folder check, so these flags change even when
  // an empty folder keeps the dialog open.
  m_app.m_bSaveAsScript = true;
  m_app.m_bSaveInDatabase = false;
  if (m_folder->text().isEmpty()) {
    Tell(this, QString::fromUtf8(kSelectDestination));
    return;
  }
  m_app.m_strSaveFolder = m_folder->text().toStdString();
  accept();
}

}  // namespace qm

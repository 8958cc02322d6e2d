// The command bar: one category tab ("MySQL Database Recovery") whose page
// holds panels of large buttons, each panel with its caption below; the
// application-look menu sits at the right of the tab row.
#ifndef QUARRIMEND_SHELL_RIBBON_BAR_H_
#define QUARRIMEND_SHELL_RIBBON_BAR_H_

#include <QFrame>
#include <QList>

class QAction;
class QHBoxLayout;
class QMenu;
class QTabBar;

namespace qm {

class CRibbonBar : public QFrame {
  Q_OBJECT

 public:
  CRibbonBar(const QString& category, QWidget* parent = nullptr);
  // Appends a panel of large buttons, one per action, captioned title.
  void AddPanel(const QString& title, const QList<QAction*>& actions);
  // The menu button at the right of the tab row.
  void SetLookMenu(QMenu* menu);

 private:
  QTabBar* m_tabs;
  QHBoxLayout* m_tabRow;
  QHBoxLayout* m_panels;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_RIBBON_BAR_H_

// Values that belong to the whole run rather than to one table: the collation
// table and the save mode.
#ifndef QUARRIMEND_ENGINE_APP_VALUES_H_
#define QUARRIMEND_ENGINE_APP_VALUES_H_

#include <string>

#include "engine/collations.h"

namespace qm {

struct AppValues {
  CollationTable m_collations;
  // The save mode; while either flag is set the value renderers produce full
  // values instead of the preview's placeholders.
  bool m_bSaveAsScript = false;
  bool m_bSaveInDatabase = false;
  std::string m_strSaveFolder;
  // The server of the "Save in database" mode, as typed in the dialog.
  std::string m_strDbServer;
  std::string m_strDbPort;
  std::string m_strDbUser;
  std::string m_strDbPassword;
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_APP_VALUES_H_

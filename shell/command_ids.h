// Command and control ids of the main window. The commands keep the ids of
// their table (313 Open ... 320 About, 210-218 the application looks); the
// controls are given their ids as object names, so tests can find them.
#ifndef QUARRIMEND_SHELL_COMMAND_IDS_H_
#define QUARRIMEND_SHELL_COMMAND_IDS_H_

namespace qm {

// Commands of the command bar.
constexpr int ID_FILE_OPEN_DB = 313;
constexpr int ID_STOP = 314;
constexpr int ID_SAVE = 315;
constexpr int ID_HELP = 319;
constexpr int ID_ABOUT = 320;
// Commands of the menu bar and the keyboard only.
constexpr int ID_APP_EXIT = 321;
constexpr int ID_READ_AGAIN = 323;
// A checkable command: the record list shows the selected table's deleted
// rows instead of its live ones.
constexpr int ID_SHOW_DELETED = 325;

// Application looks.
constexpr int ID_VIEW_APPLOOK_WIN_2000 = 210;
constexpr int ID_VIEW_APPLOOK_OFF_XP = 211;
constexpr int ID_VIEW_APPLOOK_WIN_XP = 212;
constexpr int ID_VIEW_APPLOOK_OFF_2003 = 213;
constexpr int ID_VIEW_APPLOOK_VS_2005 = 214;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;

// Controls.
constexpr int IDC_CAPTION_BAR = 221;
constexpr int IDC_HIDDEN_LABEL = 322;
constexpr int IDC_BUSY_INDICATOR = 324;
constexpr int IDC_CATALOGUE_TREE = 328;
constexpr int IDC_PREVIOUS_RECORDS = 335;
constexpr int IDC_NEXT_RECORDS = 336;
constexpr int IDC_RECORD_LIST = 337;
constexpr int IDC_SQL_PANE = 338;
constexpr int IDC_OUTPUT_LIST = 339;

// Settings dialog.
constexpr int IDC_DATABASE_EDIT = 1000;
constexpr int IDC_DATABASE_BROWSE = 1001;
constexpr int IDC_LOG_EDIT = 1010;
constexpr int IDC_LOG_BROWSE = 1011;
constexpr int IDC_TEMP_EDIT = 1026;
constexpr int IDC_TEMP_BROWSE = 1027;

// The "Save Database" dialog.
constexpr int IDC_SAVE_IN_DATABASE = 1012;
constexpr int IDC_SAVE_AS_SCRIPT = 1013;
constexpr int IDC_SAVING_FOLDER = 1014;
constexpr int IDC_SERVER = 1015;
constexpr int IDC_PORT = 1016;
constexpr int IDC_USER = 1017;
constexpr int IDC_PASSWORD = 1018;
constexpr int IDC_TEST_CONNECTION = 1019;
constexpr int IDC_BROWSE_SAVING_FOLDER = 1020;
constexpr int IDC_SAVE_DELETED_ROWS = 1021;

}  // namespace qm

#endif  // QUARRIMEND_SHELL_COMMAND_IDS_H_

// The program's images, drawn with QPainter: the catalogue tree's image list,
// the command bar's large icons, the paging buttons and the window icon.
#ifndef QUARRIMEND_SHELL_ICONS_H_
#define QUARRIMEND_SHELL_ICONS_H_

#include <QIcon>
#include <QPixmap>

namespace qm {

// The 16x16 image of a catalogue-tree icon index (kIconFolder, kIconKeys,
// kIconViews, kIconTriggers; any other index shows the folder).
QIcon TreeIcon(int index);

enum class CommandImage { kOpen, kStop, kSave, kHelp, kAbout, kPrevious, kNext, kLook, kDeletedRows };
QIcon CommandIcon(CommandImage image);

// The program's own icon (a drum of data with a magnifier).
QIcon ApplicationIcon();

}  // namespace qm

#endif  // QUARRIMEND_SHELL_ICONS_H_

// The application looks 210-218, each a Qt style with its own palette: light
// blue, silver and aqua schemes, a dark one (216), and older flat ones. The
// chosen id is kept in the settings store as "ApplicationLook".
#ifndef QUARRIMEND_SHELL_APPLICATION_LOOK_H_
#define QUARRIMEND_SHELL_APPLICATION_LOOK_H_

#include <QPalette>
#include <QString>

namespace qm {

constexpr int kDefaultApplicationLook = 215;
constexpr char kApplicationLookKey[] = "ApplicationLook";

// The menu text of a look id (210-218).
QString LookName(int id);
// The palette of a look; ids outside 210-218 get the palette of 215.
QPalette LookPalette(int id);
// Sets the application's style and palette for a look.
void ApplyApplicationLook(int id);

// The stored look (215 when none is stored) and storing one.
int ReadApplicationLook();
void WriteApplicationLook(int id);

}  // namespace qm

#endif  // QUARRIMEND_SHELL_APPLICATION_LOOK_H_

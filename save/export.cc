#include "save/export.h"

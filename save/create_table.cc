#include "save/create_table.h"

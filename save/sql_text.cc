#include "save/sql_text.h"

#include "save/script_sink.h"

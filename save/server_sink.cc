#include "save/server_sink.h"

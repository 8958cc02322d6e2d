#include "save/server_connection.h"

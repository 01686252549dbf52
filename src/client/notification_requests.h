#pragma once

// Parameters of the broadcast operation.

#include "client/api_operation.h"

struct BroadcastMessage {
    QString title;   // trimmed
    QString message; // trimmed; sent as "text"
};

#pragma once

// Value types that several test files of one executable put in data tables:
// declared once here, since the files of an executable may share one
// translation unit.

#include "support/fake_backend.h"

#include "client/admin_api_exception.h"
#include "models/admin_role.h"
#include "models/drawer_dest.h"
#include "models/order_record.h"
#include "screens/orders/incoming_order_content.h"
#include "services/user_feedback.h"
#include "helpers/json.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(AdminApiException::Kind)
Q_DECLARE_METATYPE(AdminRole)
Q_DECLARE_METATYPE(AppToastType)
Q_DECLARE_METATYPE(DrawerDest)
Q_DECLARE_METATYPE(testsupport::FakeResponse)
Q_DECLARE_METATYPE(AdminOrderBucket)
Q_DECLARE_METATYPE(IncomingOrderAnswer)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)

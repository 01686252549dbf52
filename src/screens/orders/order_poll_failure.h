#pragma once

// What an order list says while its poll fails, whatever made it fail (the
// backend down, a token that could not be refreshed for want of a network).
// The list's own words alone read like a quiet counter while orders wait, so
// the line under them says that nothing could be read and that the page goes
// on trying; the next successful poll replaces both. Live Orders and Dispatch
// show the same two lines.

#include <QString>

namespace order_poll_failure {

inline const QString title = QStringLiteral("No orders available right now.");
inline const QString detail = QStringLiteral("The orders could not be loaded. This page keeps trying.");

} // namespace order_poll_failure

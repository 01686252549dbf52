#pragma once

// How a field to type in or to pick from shows that it holds the focus.

#include <QString>

// The declarations of a field's focus in a style sheet: as plain to see as
// the kit's ring (paintFocusFrame), a 2 px line in the text colour.
// `padding`, when given, is the field's own padding less the pixel the
// thicker line takes, so its text stays put:
//     "QLineEdit:focus { " + fieldFocusDeclarations(QStringLiteral("0 9px")) + " }"
QString fieldFocusDeclarations(const QString& padding = QString());

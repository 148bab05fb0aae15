#pragma once

#include <QString>

// Numbers in edit fields: shown with as many digits as it takes to read the
// same double back, and parsed strictly.
class CNumberText {
public:
    static QString Format(double value);
    // False when text is not a number.
    static bool Parse(const QString& text, double& value);
};

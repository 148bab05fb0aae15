/*
 * Format writes the shortest text that reads back as the same double, using Qt as a fallback, and
 * Parse trims the text and rejects anything that is not a finite number.
 */
#include "CNumberText.h"

#include <charconv>
#include <cmath>

QString CNumberText::Format(double value)
{
    char buffer[64];
    // The shortest round-trip form: 0.1 gives "0.1", not 0.10000000000000001.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

bool CNumberText::Parse(const QString& text, double& value)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    // Text such as "inf" or "nan" is rejected here; value stays unchanged on false.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

#pragma once

#include <QString>

// Menu texts: an '&' marks the letter after it as the item's keyboard key,
// and "&&" shows one '&'. Texts that come from data (file names, step
// names) or that hold an '&' of their own go through Literal so that they
// show as written.
class CMenuText {
public:
    static QString Literal(QString text) { return text.replace('&', QStringLiteral("&&")); }
};

/*
 * Decodes bytes as UTF-8 when that succeeds, and otherwise falls back to one Latin-1 character per
 * byte.
 */
#include "CTextDecoding.h"

#include <QStringDecoder>

QString CTextDecoding::FromBytes(const char* data, int size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(data, size));
    if (utf8.hasError())
        return QString::fromLatin1(data, size);
    return text;
}

#include "common/TextUnits.h"

QString FoldLineBreaksToLf(const QString& Text)
{
    QString Folded = Text;
    Folded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Folded.replace(u'\r', u'\n');
    return Folded;
}

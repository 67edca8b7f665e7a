// File helpers: reading several text files of one folder as one text.
#pragma once

#include <QString>
#include <QStringList>

namespace Orvix {

class CFile final
{
public:
    CFile() = delete;

    // The UTF-8 contents of folder + each name, in the order given, each followed by a line break.
    // A file that cannot be read is skipped; no file gives an empty text.
    static QString ReadAll(const QStringList &fileNames, const QString &folder);
};

} // namespace Orvix

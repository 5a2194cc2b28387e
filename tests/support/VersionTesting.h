// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The project's version as the version reader gives it, and how a test
// failure prints one.

#include "versioninfo/MyVersionInfo.h"

#include "KestrixBuildConfig.h"

#include <QByteArray>
#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(TFileVersion)

namespace QTest {
template <> inline char* toString(const TFileVersion& V)
{
    return qstrdup(QByteArray::number(V.Major) + '.' + QByteArray::number(V.Minor) + '.' +
                   QByteArray::number(V.Release) + '.' + QByteArray::number(V.Build));
}
} // namespace QTest

inline const TFileVersion ProjectVersion{KESTRIX_VERSION_MAJOR + 0, KESTRIX_VERSION_MINOR + 0,
                                         KESTRIX_VERSION_RELEASE + 0, KESTRIX_VERSION_BUILD + 0};

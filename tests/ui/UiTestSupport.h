#pragma once
// What the Qt window suites share for the layer's own types: texts as QString
// for comparisons, and readable values in failure messages.

#include "Graphics.h"

#include <QString>
#include <QtTest>

#include <string>

inline QString QText(const std::string& text)
{
    return QString::fromStdString(text);
}

namespace QTest {

template <>
inline char* toString(const std::string& text)
{
    return qstrdup(text.c_str());
}

template <>
inline char* toString(const TColor& color)
{
    return qstrdup(qPrintable(QStringLiteral("TColor(%1, %2, %3)").arg(color.R).arg(color.G).arg(color.B)));
}

}  // namespace QTest

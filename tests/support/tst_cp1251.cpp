// Windows-1251 to Qt text: every byte against glibc's iconv, and a few letters
// whose codes are well known.

#include "Cp1251.h"

#include <QSet>
#include <QTest>

#include <iconv.h>

#include <optional>
#include <string>

namespace {

std::optional<std::string> iconvConvert(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

class TstCp1251 : public QObject {
    Q_OBJECT

private slots:
    void everyByteAgreesWithIconv();
    void knownLetters_data();
    void knownLetters();
    void keepsEveryByteOfAText();
};

void TstCp1251::everyByteAgreesWithIconv()
{
    QVERIFY2(iconvConvert("A", "UTF-8", "CP1251"), "iconv lacks CP1251 (glibc's gconv modules)");
    QSet<QChar> seen;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const QString ours = FromCp1251(byte);
        QCOMPARE(ours.size(), 1);
        seen.insert(ours.at(0));
        const auto reference = iconvConvert(byte, "UTF-8", "CP1251");
        if (b == 0x98) {
            // Unassigned in Windows-1251; iconv refuses it, Windows passes it
            // through as U+0098, and so do we.
            QVERIFY(!reference);
            QCOMPARE(ours.at(0).unicode(), char16_t(0x0098));
            continue;
        }
        QVERIFY2(reference, qPrintable(QStringLiteral("iconv failed on byte %1").arg(b, 2, 16)));
        QCOMPARE(ours, QString::fromUtf8(*reference));
        // And back: iconv takes our character to the same byte.
        QCOMPARE(iconvConvert(ours.toStdString(), "CP1251", "UTF-8"), std::optional<std::string>(byte));
    }
    QCOMPARE(seen.size(), 256);  // no two bytes give the same character
}

void TstCp1251::knownLetters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("letter");
    QTest::newRow("А") << 0xC0 << QString::fromUtf8("А");
    QTest::newRow("я") << 0xFF << QString::fromUtf8("я");
    QTest::newRow("Ё") << 0xA8 << QString::fromUtf8("Ё");
    QTest::newRow("ё") << 0xB8 << QString::fromUtf8("ё");
    QTest::newRow("№") << 0xB9 << QString::fromUtf8("№");
    QTest::newRow("©") << 0xA9 << QString::fromUtf8("©");
    QTest::newRow("€") << 0x88 << QString::fromUtf8("€");
    QTest::newRow("z") << 0x7A << QStringLiteral("z");
}

void TstCp1251::knownLetters()
{
    QFETCH(int, byte);
    QFETCH(QString, letter);
    QCOMPARE(FromCp1251(std::string(1, static_cast<char>(byte))), letter);
}

void TstCp1251::keepsEveryByteOfAText()
{
    // "МД5", a zero byte, "файл"
    const std::string text("\xCC\xC4" "5" "\0" "\xF4\xE0\xE9\xEB", 8);
    QCOMPARE(FromCp1251(text), QString::fromUtf8("МД5") + QChar(u'\0') + QString::fromUtf8("файл"));
}

QTEST_GUILESS_MAIN(TstCp1251)
#include "tst_cp1251.moc"

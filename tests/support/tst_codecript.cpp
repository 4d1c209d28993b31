// The text decoder, its alphabet, the encoder beside it, the About window's
// stored texts and the quorvel-encode tool.

#include "AboutTexts.h"
#include "CodeCript.h"
#include "CodeCriptEncoder.h"
#include "Cp1251.h"

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <initializer_list>
#include <set>
#include <string>

namespace {

// Characters of our alphabet, given by their positions (values).
QByteArray at(std::initializer_list<int> positions)
{
    QByteArray out;
    for (const int p : positions)
        out += CodeAlphabet[static_cast<std::size_t>(p)];
    return out;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

const QByteArray Nul(1, '\0');

// A standard Base64 text (RFC 4648 alphabet) rewritten over our alphabet: the
// same values, so it must decode to the same bytes. '=' stays as it is.
QByteArray fromStandard(const QByteArray& standard)
{
    static const QByteArray Std = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    for (const char c : standard)
        out += c == '=' ? '=' : CodeAlphabet[static_cast<std::size_t>(Std.indexOf(c))];
    return out;
}

QByteArray decodeBytes(const QByteArray& in)
{
    return QByteArray::fromStdString(DecodeString(in.toStdString()));
}

}  // namespace

class TstCodeCript : public QObject {
    Q_OBJECT

private slots:
    void alphabetHasSixtyFourDistinctCharacters();
    void decode_data();
    void decode();
    void encoderIsStandardBase64OverOurAlphabet();
    void storedTexts_data();
    void storedTexts();
    void tool_data();
    void tool();
};

void TstCodeCript::alphabetHasSixtyFourDistinctCharacters()
{
    QCOMPARE(CodeAlphabet.size(), std::size_t(64));
    const std::set<char> distinct(CodeAlphabet.begin(), CodeAlphabet.end());
    QCOMPARE(distinct.size(), std::size_t(64));
    QVERIFY(!distinct.contains('='));
    QVERIFY(!distinct.contains('\0'));
    // Printable ASCII, and neither quote nor backslash: stored forms can be
    // pasted into a string literal or a URL-ish context as they are.
    for (const char c : CodeAlphabet) {
        QVERIFY2(c > ' ' && c < 0x7F && c != '"' && c != '\\' && c != '\'',
                 qPrintable(QStringLiteral("unsafe character %1").arg(int(c))));
    }
}

// Expected bytes worked out from the decoding rules by hand. For a group
// c0 c1 c2 c3 with values s0..s3:
//   byte 1 = s0*4 + s1/16, byte 2 = (s1%16)*16 + s2/4, byte 3 = (s2%4)*64 + s3,
// each taken modulo 256, with C++'s truncating / and %. Values 19 22 5 46 give
// 19*4+22/16 = 77 'M', (22%16)*16+5/4 = 6*16+1 = 97 'a', (5%4)*64+46 = 110 'n'.
// For a value of -1 the sign of % vanishes modulo 256 (-16 and 15*16 agree),
// so it is the truncating division (-1/16 = 0, -1/4 = 0) that the rows with
// characters outside the alphabet pin down.
void TstCodeCript::decode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray man = at({19, 22, 5, 46});

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one character") << at({19}) << QByteArray();
    QTest::newRow("three characters") << at({19, 22, 5}) << QByteArray();
    QTest::newRow("three characters, padded") << at({19}) + "==" << QByteArray();
    QTest::newRow("one group") << man << QByteArray("Man");
    QTest::newRow("five characters: last one ignored") << man + at({19}) << QByteArray("Man");
    QTest::newRow("seven characters: last three ignored") << man + at({19, 22, 5}) << QByteArray("Man");

    QTest::newRow("NUL between groups") << man + Nul + man << QByteArray("Man");
    // 6 characters before the NUL: one group, the second is cut short.
    QTest::newRow("NUL inside a group") << man + at({19, 22}) + Nul + at({5, 46}) << QByteArray("Man");
    QTest::newRow("NUL first") << Nul + man << QByteArray();

    QTest::newRow("padding in the fourth place") << at({19, 22, 5}) + "=" << QByteArray("Ma");
    QTest::newRow("padding in the third and fourth places") << at({19, 22}) + "==" << QByteArray("M");
    // c2 '=': s2 = 0, no second byte; c3 is data: third byte (0%4)*64 + 46 = 46 '.'.
    QTest::newRow("padding in the third place only") << at({19, 22}) + "=" + at({46}) << bytes({77, 46});
    // Padding is judged per group: a padded group does not end the text.
    QTest::newRow("padded group in the middle") << at({19, 22}) + "==" + man << QByteArray("MMan");

    // '=' first: s0 = -1; -1*4 + 22/16 = -3 -> 253; then 97, 110 as usual.
    QTest::newRow("= in the first place") << "=" + at({22, 5, 46}) << bytes({0xFD, 'a', 'n'});
    // '=' second: s1 = -1; 19*4 + (-1/16 = 0) = 76 'L'; (-1%16 = -1)*16 + 5/4 = -15 -> 241.
    QTest::newRow("= in the second place") << at({19}) + "=" + at({5, 46}) << bytes({'L', 0xF1, 'n'});
    // s0 = s1 = -1, c2 and c3 padding: -4 + 0 = -4 -> 252, nothing more.
    QTest::newRow("four =") << QByteArray("====") << bytes({0xFC});
    // s0 = s1 = -1: -4 -> 252; (-1)*16 + 5/4 = -15 -> 241; (5%4)*64 + 46 = 110.
    QTest::newRow("= in the first two places") << "==" + at({5, 46}) << bytes({0xFC, 0xF1, 'n'});

    // '+' is not in our alphabet, s2 = -1: 77; 6*16 + (-1/4 = 0) = 96 '`';
    // (-1%4 = -1)*64 + 46 = -18 -> 238.
    QTest::newRow("outside the alphabet, third place") << at({19, 22}) + "+" + at({46})
                                                        << bytes({77, 96, 0xEE});
    // A byte above 0x7F (a negative char here) must not be used as an index:
    // s3 = -1; (5%4)*64 - 1 = 63 '?'.
    QTest::newRow("byte 0xC0, fourth place") << at({19, 22, 5}) + "\xC0" << bytes({77, 97, 63});
    // All four -1: -4 -> 252; -16 + 0 = -16 -> 240; -64 - 1 = -65 -> 191.
    QTest::newRow("outside the alphabet, all four") << QByteArray("+/ .") << bytes({0xFC, 0xF0, 0xBF});
    // s0 = -1, s1 = s2 = s3 = 63: -4 + 3 = -1 -> 255; 15*16 + 15 = 255; 3*64 + 63 = 255.
    QTest::newRow("outside the alphabet, first place") << "/" + at({63, 63, 63}) << bytes({255, 255, 255});
    // 63*4 + 3 = 255; 15*16 + 15 = 255; 3*64 + 63 = 255: no value runs past a byte.
    QTest::newRow("highest values") << at({63, 63, 63, 63}) << bytes({255, 255, 255});

    QTest::newRow("group of zero bytes") << at({0, 0, 0, 0}) << bytes({0, 0, 0});
    // 19*4 + 16/16 = 77; (16%16)*16 + 0/4 = 0; 0*64 + 46 = 46.
    QTest::newRow("zero byte in the middle") << at({19, 16, 0, 46}) + man << bytes({77, 0, 46, 'M', 'a', 'n'});

    // RFC 4648 section 10 test vectors, and one using the values 62 and 63.
    QTest::newRow("RFC 4648: f") << fromStandard("Zg==") << QByteArray("f");
    QTest::newRow("RFC 4648: fo") << fromStandard("Zm8=") << QByteArray("fo");
    QTest::newRow("RFC 4648: foo") << fromStandard("Zm9v") << QByteArray("foo");
    QTest::newRow("RFC 4648: foob") << fromStandard("Zm9vYg==") << QByteArray("foob");
    QTest::newRow("RFC 4648: fooba") << fromStandard("Zm9vYmE=") << QByteArray("fooba");
    QTest::newRow("RFC 4648: foobar") << fromStandard("Zm9vYmFy") << QByteArray("foobar");
    QTest::newRow("standard +/8=") << fromStandard("+/8=") << bytes({0xFB, 0xFF});
}

void TstCodeCript::decode()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(decodeBytes(input), expected);
}

// Every length from 0 to 300 (so all three ends of the last group: no padding,
// one '=', two) with random bytes, zero bytes included. The reference for the
// encoder is Qt's own Base64, rewritten over our alphabet.
void TstCodeCript::encoderIsStandardBase64OverOurAlphabet()
{
    const quint32 seed = 4648;
    QRandomGenerator random(seed);
    for (int length = 0; length <= 300; ++length) {
        QByteArray plain(length, '\0');
        for (char& c : plain)
            c = static_cast<char>(random.bounded(256));
        const std::string encoded = EncodeString(plain.toStdString());
        const QString where = QStringLiteral("length %1, seed %2").arg(length).arg(seed);
        QVERIFY2(QByteArray::fromStdString(encoded) == fromStandard(plain.toBase64()), qPrintable(where));
        QVERIFY2(QByteArray::fromStdString(DecodeString(encoded)) == plain, qPrintable(where));
    }
}

void TstCodeCript::storedTexts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("plain");

    QTest::newRow("product name") << QByteArray(AboutTexts::ProdName) << QStringLiteral("Quorvel");
    QTest::newRow("information line A") << QByteArray(AboutTexts::InfoLineA)
                                        << QString::fromUtf8("Подсчёт контрольной суммы MD5 для любого файла.");
    QTest::newRow("information line B") << QByteArray(AboutTexts::InfoLineB)
                                        << QString::fromUtf8("© 2026 Talvane Team");
    QTest::newRow("home page") << QByteArray(AboutTexts::WebTarget)
                               << QStringLiteral("https://talvane.example/quorvel/");
    QTest::newRow("e-mail target") << QByteArray(AboutTexts::EmailTarget)
                                   << QStringLiteral("mailto:feedback@talvane.example?subject=Quorvel");
    QTest::newRow("donation page") << QByteArray(AboutTexts::DonateTarget)
                                   << QStringLiteral("https://talvane.example/donate/");
}

// Decoded and read as Windows-1251, each stored text is its plain text. Its
// stored form is the encoder's own: whole groups, padding only at the end.
void TstCodeCript::storedTexts()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, plain);
    const std::string decoded = DecodeString(stored.toStdString());
    QCOMPARE(QString::fromStdString(FromCp1251(decoded)), plain);
    QCOMPARE(decoded.size(), std::size_t(plain.size()));  // one byte per character
    QCOMPARE(QByteArray::fromStdString(EncodeString(decoded)), stored);
}

void TstCodeCript::tool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    // What the printed line must be: for encoding, what it decodes to (read as
    // Windows-1251 with --cp1251, else as UTF-8); for --decode, the line itself.
    QTest::addColumn<QString>("expected");

    const QString lineA = QString::fromUtf8("Подсчёт контрольной суммы MD5 для любого файла.");
    QTest::newRow("argument, converted") << QStringList{"--cp1251", lineA} << QByteArray() << 0 << lineA;
    QTest::newRow("standard input, converted")
        << QStringList{"--cp1251"} << QString(lineA + "\r\n").toUtf8() << 0 << lineA;
    QTest::newRow("standard input, bytes as they are")
        << QStringList{} << QByteArray("Quorvel\n") << 0 << QStringLiteral("Quorvel");
    QTest::newRow("text that starts with a dash")
        << QStringList{"--", "-x"} << QByteArray() << 0 << QStringLiteral("-x");
    QTest::newRow("decode a stored text")
        << QStringList{"--decode", "--cp1251", AboutTexts::InfoLineA} << QByteArray() << 0 << lineA;
    QTest::newRow("character Windows-1251 lacks")
        << QStringList{"--cp1251", QString::fromUtf8("файл ✓")} << QByteArray() << 1 << QString();
    QTest::newRow("two texts") << QStringList{"a", "b"} << QByteArray() << 2 << QString();
}

void TstCodeCript::tool()
{
#ifndef QUORVEL_ENCODE_TOOL
    QSKIP("quorvel-encode is not built here (no iconv)");
#else
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    QProcess tool;
    tool.start(QStringLiteral(QUORVEL_ENCODE_TOOL), arguments);
    QVERIFY(tool.waitForStarted());
    tool.write(input);
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    if (exitCode != 0) {
        QVERIFY(tool.readAllStandardOutput().isEmpty());
        QVERIFY(!tool.readAllStandardError().isEmpty());
        return;
    }

    QByteArray out = tool.readAllStandardOutput();
    QVERIFY(out.endsWith('\n'));
    out.chop(1);
    if (arguments.contains("--decode")) {
        QCOMPARE(QString::fromUtf8(out), expected);
    } else {
        const std::string decoded = DecodeString(out.toStdString());
        const QString text = arguments.contains("--cp1251") ? QString::fromStdString(FromCp1251(decoded))
                                                            : QString::fromUtf8(decoded);
        QCOMPARE(text, expected);
        QCOMPARE(out, fromStandard(QByteArray::fromStdString(decoded).toBase64()));
    }
#endif
}

QTEST_GUILESS_MAIN(TstCodeCript)
#include "tst_codecript.moc"

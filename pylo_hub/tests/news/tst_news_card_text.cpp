// The feed card's preview line and date.
#include <QtTest>

#include "presentation/news/utils/news_card_text.h"

using namespace pylo::hub;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
// A code point above U+FFFF takes two UTF-16 units, so it can't be written as one QChar; fromUcs4
// makes the surrogate pair.
QString ucs4(char32_t c) { return QString::fromUcs4(&c, 1); }
} // namespace

// Qt Test pairs a slot with its _data twin by name and runs it once per row, so the two must be
// renamed together and the QFETCH names must match the columns.
class TstNewsCardText : public QObject {
    Q_OBJECT

private slots:
    void preview_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << T("Простой текст.") << T("Простой текст.");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("full stop, Cyrillic capital") << T("Конец.Начало") << T("Конец. Начало");
        QTest::newRow("full stop, Latin capital") << T("End.Start") << T("End. Start");
        // Ё (U+0401) lies outside the contiguous range А-Я, so a plain range check would miss it.
        QTest::newRow("question, Ё") << T("Кто?Ёж") << T("Кто? Ёж");
        QTest::newRow("exclamation, Я") << T("Ура!Я") << T("Ура! Я");
        // Only a capital gets the space: a digit or a small letter after the mark leaves the text
        // as it was.
        QTest::newRow("exclamation, digit") << T("Ура!5") << T("Ура!5");
        QTest::newRow("exclamation, small letter") << T("Ура!да") << T("Ура!да");
        QTest::newRow("full stop, small ё") << T("а.ё") << T("а.ё");
        QTest::newRow("already spaced") << T("Да. Нет") << T("Да. Нет");
        QTest::newRow("several") << T("А.Б.В") << T("А. Б. В");
        QTest::newRow("entities") << T("a&nbsp;b &lt;i&gt; &quot;q&quot; &amp; c") << T("a b <i> \"q\" & c");
        // The ampersand is decoded first, and its result is decoded again: &amp;quot; becomes
        // &quot;, then a bare quote.
        QTest::newRow("ampersand decoded before the quote") << T("&amp;quot;") << T("\"");
        QTest::newRow("ampersand before lt") << T("&amp;lt;b&amp;gt;") << T("<b>");
        // Here the order is the reverse: &nbsp; is replaced before &amp;, so the one that decoding
        // the ampersand produces stays as literal text.
        QTest::newRow("nbsp is not re-decoded") << T("&amp;nbsp;") << T("&nbsp;");
        // U+10FFFF is past the last private use character, U+10FFFD, yet it is dropped too.
        QTest::newRow("private use area B dropped")
            << (T("Иконка") + ucs4(0x100000) + ucs4(0x10FFFD) + T(" текст") + ucs4(0x10FFFF)) << T("Иконка текст");
        QTest::newRow("other supplementary kept") << (T("Смайл ") + ucs4(0x1F600)) << (T("Смайл ") + ucs4(0x1F600));
        QTest::newRow("plane 15 private use kept") << ucs4(0xFFFFD) << ucs4(0xFFFFD);
        // The glyph has to go before the spacing step; otherwise it would still part the full stop
        // from the capital and no space would be added.
        QTest::newRow("glyph between end and capital") << (T("Конец.") + ucs4(0x100001) + T("Начало")) << T("Конец. Начало");
        QTest::newRow("decoded tags stay text")
            << T("&lt;script&gt;alert(1)&lt;/script&gt;") << T("<script>alert(1)</script>");
    }
    void preview() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(cleanNewsPreview(input), expected);
    }

    // A lone surrogate in the record stays a valid string around it and never eats a neighbour.
    void previewKeepsNeighboursOfBrokenText() {
        QString broken = T("Текст");
        // A high surrogate with no low one after it: code that skips two units here would swallow
        // the full stop. Only both ends are checked below, so the broken unit itself may stay or
        // go.
        broken.append(QChar(0xD800));
        broken.append(T(".Дальше"));
        const QString cleaned = cleanNewsPreview(broken);
        QVERIFY(cleaned.startsWith(T("Текст")));
        QVERIFY(cleaned.endsWith(T(". Дальше")));
    }

    void date_data() {
        QTest::addColumn<std::optional<qint64>>("publishedAt");
        QTest::addColumn<std::optional<qint64>>("createdAt");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // 1709634600 = 2024-03-05 10:30 UTC.
        QTest::newRow("published") << std::optional<qint64>(1709634600) << std::optional<qint64>() << QByteArray("UTC")
                                   << T("05.03.2024");
        // A createdAt of 0 would show as 01.01.1970, so a wrong choice is visible.
        QTest::newRow("published wins over created")
            << std::optional<qint64>(1709634600) << std::optional<qint64>(0) << QByteArray("UTC") << T("05.03.2024");
        QTest::newRow("created when not published")
            << std::optional<qint64>() << std::optional<qint64>(1704067200) << QByteArray("UTC") << T("01.01.2024");
        QTest::newRow("neither") << std::optional<qint64>() << std::optional<qint64>() << QByteArray("UTC") << QString();
        // 2024-03-05 22:30 UTC is already the 6th in Moscow.
        QTest::newRow("local day, not UTC") << std::optional<qint64>(1709677800) << std::optional<qint64>()
                                            << QByteArray("Europe/Moscow") << T("06.03.2024");
        // Zero is a real time; only an empty optional means no date.
        QTest::newRow("epoch") << std::optional<qint64>(0) << std::optional<qint64>() << QByteArray("UTC")
                               << T("01.01.1970");
        QTest::newRow("double-digit day and month")
            << std::optional<qint64>(1734998400) << std::optional<qint64>() << QByteArray("UTC") << T("24.12.2024");
    }
    void date() {
        QFETCH(std::optional<qint64>, publishedAt);
        QFETCH(std::optional<qint64>, createdAt);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        // The zone is passed in, so the result doesn't depend on the machine's own.
        QCOMPARE(formatNewsCardDate(publishedAt, createdAt, QTimeZone(zone)), expected);
    }
};

QTEST_GUILESS_MAIN(TstNewsCardText)
#include "tst_news_card_text.moc"

// What an article body becomes before it is made into blocks: the empty-content paragraph, the
// inline icon pictures, the private use characters, the tint decision and the Russian date line.
// The last case lays a hostile body out in Qt's rich-text engine. (The blocks themselves, with
// the pictures and links they keep, are tst_article_blocks'.)
#include <QtTest>

#include <QTextDocument>

#include "presentation/news/utils/article_html.h"

using namespace pylo::hub;

namespace {
const QString kHost = QStringLiteral("https://assets.test");

// The exact text a marker is replaced by, style included. The rows compare whole strings, so a
// change to the style in the cleaner has to be made here too.
QString icon(const QString &name) {
    return QStringLiteral("<img src=\"https://assets.test/app/assets/") + name +
           QStringLiteral(".png\" style=\"width:1.2em;height:1.2em;vertical-align:text-bottom;display:inline-block;\" />");
}

// Builds the string from a code point instead of a QChar, because values above 0xFFFF need two
// UTF-16 units.
QString cp(char32_t c) { return QString::fromUcs4(&c, 1); }
} // namespace

// The table-driven cases compare exact strings, so they also pin what the cleaning must leave
// untouched.
class TestArticleHtml : public QObject {
    Q_OBJECT

private slots:
    void cleanArticle_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");

        // The replacement is itself markup, so later steps need no special case for an empty
        // article.
        QTest::newRow("empty content") << QString() << QStringLiteral("<p>Содержимое статьи отсутствует.</p>");
        QTest::newRow("plain paragraph") << QStringLiteral("<p>Текст</p>") << QStringLiteral("<p>Текст</p>");
        // The whole span is replaced, its star character included, while the text and blanks on
        // both sides stay.
        QTest::newRow("star marker") << QStringLiteral("<p>a <span data-n=\"star\">★</span> b</p>")
                                     << (QStringLiteral("<p>a ") + icon(QStringLiteral("star")) + QStringLiteral(" b</p>"));
        QTest::newRow("span without data-n stays")
            << QStringLiteral("<span class=\"x\">t</span>") << QStringLiteral("<span class=\"x\">t</span>");
        // An empty name would give the address of a file called just ".png", so the span is left
        // as it was.
        QTest::newRow("empty data-n stays")
            << QStringLiteral("<span data-n=\"\">t</span>") << QStringLiteral("<span data-n=\"\">t</span>");
        // Only a double-quoted name makes a marker.
        QTest::newRow("single-quoted data-n stays")
            << QStringLiteral("<span data-n='star'>t</span>") << QStringLiteral("<span data-n='star'>t</span>");
        // The first marker must end at its own closing span. A match reaching to the last one
        // would swallow the "-" and the second icon.
        QTest::newRow("two markers in a paragraph")
            << QStringLiteral("<p><span data-n=\"a\">x</span>-<span data-n=\"b_2\">y</span></p>")
            << (QStringLiteral("<p>") + icon(QStringLiteral("a")) + QStringLiteral("-") + icon(QStringLiteral("b_2")) +
                QStringLiteral("</p>"));
        // The name is found between other attributes and in any case of the tag, and the replaced
        // content may run over a line break.
        QTest::newRow("attributes around, case and line breaks")
            << QStringLiteral("<SPAN class=\"i\" data-n=\"fire-1\" title=\"t\">line\nnext</Span>!")
            << (icon(QStringLiteral("fire-1")) + QStringLiteral("!"));
        // Nested spans are not counted: the marker ends at the first closing span, which belongs
        // to the inner one. The outer closing tag is therefore left over in the result.
        QTest::newRow("shortest run to the next closing span")
            << QStringLiteral("<span data-n=\"a\"><span>in</span>tail</span>")
            << (icon(QStringLiteral("a")) + QStringLiteral("tail</span>"));
        // The name is put into the src attribute of the picture, so one with blanks, brackets or
        // "=" is not accepted and the span stays unchanged.
        QTest::newRow("name breaking out of the address stays")
            << QStringLiteral("<span data-n=\"x.png onerror=alert(1) a\">t</span>")
            << QStringLiteral("<span data-n=\"x.png onerror=alert(1) a\">t</span>");
        // Dots and slashes are refused too, as they could lead the address out of the icon folder.
        QTest::newRow("path name stays") << QStringLiteral("<span data-n=\"../../secret\">t</span>")
                                         << QStringLiteral("<span data-n=\"../../secret\">t</span>");
        QTest::newRow("non-latin name stays")
            << QStringLiteral("<span data-n=\"звезда\">t</span>") << QStringLiteral("<span data-n=\"звезда\">t</span>");
        // A refused name must not end the search, nor take the closing span of the marker behind
        // it.
        QTest::newRow("bad name does not stop the next marker")
            << QStringLiteral("<span data-n=\"a b\">t</span><span data-n=\"ok\">u</span>")
            << (QStringLiteral("<span data-n=\"a b\">t</span>") + icon(QStringLiteral("ok")));
        // Without a closing span there is no telling where the marker's content ends, so nothing
        // is replaced.
        QTest::newRow("unclosed marker stays")
            << QStringLiteral("<span data-n=\"a\">t") << QStringLiteral("<span data-n=\"a\">t");
        // Takes the first and last character of the range U+E000 to U+F8FF, and U+100000 and
        // U+10FFFD from the highest plane. The latter two are surrogate pairs, of which both
        // halves have to go.
        QTest::newRow("private use glyphs go") << (QStringLiteral("a") + cp(0xE000) + cp(0xF8FF) + QStringLiteral("b") +
                                                   cp(0x100000) + cp(0x10FFFD) + QStringLiteral("c"))
                                               << QStringLiteral("abc");
        // U+F900 comes directly after the lower range and U+FFFFF directly before U+100000, so a
        // boundary that is off by one shows up here. The emoji is a surrogate pair that must stay
        // whole.
        QTest::newRow("neighbours of the private use areas stay") << (cp(0xF900) + cp(0xFFFD) + cp(0x1F600) + cp(0xFFFFF))
                                                                  << (cp(0xF900) + cp(0xFFFD) + cp(0x1F600) + cp(0xFFFFF));
        // Whether the glyph or the marker is handled first, the result must be the bare icon.
        QTest::newRow("glyph inside a marker goes with it")
            << (QStringLiteral("<span data-n=\"i\">") + cp(0xE001) + QStringLiteral("</span>")) << icon(QStringLiteral("i"));
    }

    void cleanArticle() {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(article_html::cleanArticle(content, kHost), expected);
    }

    // An icon is tinted when its address is the asset host followed by "/app/assets/", at any
    // depth below that folder.
    void isTintedIcon_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("asset icon") << QStringLiteral("https://assets.test/app/assets/star.png") << true;
        QTest::newRow("asset icon deeper") << QStringLiteral("https://assets.test/app/assets/x/y.png") << true;
        QTest::newRow("asset host elsewhere") << QStringLiteral("https://assets.test/api/files/c.png") << false;
        QTest::newRow("other host") << QStringLiteral("https://example.org/app/assets/star.png") << false;
        // The scheme is part of the host setting, so the same host over plain http does not match.
        QTest::newRow("plain http of the host") << QStringLiteral("http://assets.test/app/assets/star.png") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void isTintedIcon() {
        QFETCH(QString, src);
        QFETCH(bool, tinted);
        QCOMPARE(article_html::isTintedIcon(src, kHost), tinted);
        // With no host configured nothing is tinted, whatever the address; this is checked again
        // for each row.
        QVERIFY(!article_html::isTintedIcon(src, QString()));
    }

    void formatArticleDate_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // The times in the rows are given in UTC, and the zone column says where the reader is.
        const QTimeZone utc = QTimeZone::utc();
        // Moscow is three hours ahead of UTC, so 11:30 becomes 14:30. The day has no leading zero,
        // and the month is in the genitive, as Russian dates need.
        QTest::newRow("example") << QDateTime(QDate(2024, 3, 5), QTime(11, 30), utc) << QByteArray("Europe/Moscow")
                                 << QStringLiteral("5 марта 2024, 14:30");
        // Hours and minutes are padded to two digits: 6:05 is written as 06:05.
        QTest::newRow("january, padded time") << QDateTime(QDate(2025, 1, 31), QTime(6, 5), utc) << QByteArray("UTC")
                                              << QStringLiteral("31 января 2025, 06:05");
        // 22:00 plus three hours is 01:00 on the next day, which here changes the day, the month
        // and the year. The date must be taken after the conversion, not before.
        QTest::newRow("local day differs from UTC") << QDateTime(QDate(2024, 12, 31), QTime(22, 0), utc)
                                                    << QByteArray("Europe/Moscow") << QStringLiteral("1 января 2025, 01:00");
        QTest::newRow("may") << QDateTime(QDate(2024, 5, 9), QTime(0, 0), utc) << QByteArray("UTC")
                             << QStringLiteral("9 мая 2024, 00:00");
        QTest::newRow("december, evening") << QDateTime(QDate(2023, 12, 1), QTime(23, 59), utc) << QByteArray("UTC")
                                           << QStringLiteral("1 декабря 2023, 23:59");
    }

    void formatArticleDate() {
        QFETCH(QDateTime, at);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const QTimeZone tz(zone);
        // A zone name the system does not know gives an invalid zone. Stopping here shows that
        // cause instead of a confusing difference in the text.
        QVERIFY(tz.isValid());
        // Only the seconds since the epoch are passed on, so the zone of the row's QDateTime
        // cannot influence the result.
        QCOMPARE(article_html::formatArticleDate(at.toSecsSinceEpoch(), tz), expected);
        // With a publication time present, the optional form must give the same text as the direct
        // one.
        QCOMPARE(article_html::articleDateLine(at.toSecsSinceEpoch(), tz), expected);
    }

    void articleDateLine_isEmptyWithoutPublication() {
        // A missing time gives an empty line, not the date of the epoch, which a default of 0
        // would produce.
        QCOMPARE(article_html::articleDateLine(std::nullopt, QTimeZone::utc()), QString());
    }

    // Qt's rich-text engine runs nothing: script and style bodies, frames and event attributes
    // leave no text and no handler behind, and the safe text still shows.
    void hostileBody_showsOnlyItsText() {
        const QString body =
            QStringLiteral("<p onclick=\"alert(1)\">Видно</p><script>alert('x')</script><style>p{color:red}</style>"
                           "<iframe src=\"https://evil.test\">рамка</iframe><a href=\"javascript:alert(1)\">ссылка</a>");
        QTextDocument document;
        document.setHtml(article_html::cleanArticle(body, kHost));
        const QString text = document.toPlainText();
        // Checked first, because the negative checks after it would also pass on an empty
        // document.
        QVERIFY2(text.contains(QStringLiteral("Видно")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("alert('x')")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("color:red")), qPrintable(text));
        // Looks at the markup the document writes back, since an attribute that was kept would not
        // show in the plain text.
        QVERIFY(!document.toHtml().contains(QStringLiteral("onclick")));
    }
};

// A QCoreApplication is enough for these tests, so they run without a display.
QTEST_GUILESS_MAIN(TestArticleHtml)
#include "tst_article_html.moc"

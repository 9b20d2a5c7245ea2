// The change-log cleaner: HTML, Markdown, home-made bullets and damaged punctuation all come
// out as plain text with "• " bullets and at most one empty line in a row.
#include <QtTest>

#include "core/utils/html_utils.h"

using pylo::hub::HtmlUtils;

namespace {
// Takes a code point so that the rows can name invisible characters, and those above 0xFFFF, by
// their number.
QString cp(char32_t c) { return QString::fromUcs4(&c, 1); }
} // namespace

// The first test pins exact results row by row; the second checks general properties of the output
// on difficult input, where the exact text does not matter.
class TestHtmlUtils : public QObject {
    Q_OBJECT

private slots:
    void clean_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Nothing to show.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only white space") << QStringLiteral(" \n\t \r\n ") << QString();
        // The breaks made from the tags are white space and are trimmed away, so nothing remains.
        QTest::newRow("only tags") << QStringLiteral("<p></p><br>") << QString();

        // Tags.
        QTest::newRow("two paragraphs") << QStringLiteral("<p>A</p><p>B</p>") << QStringLiteral("A\n\nB");
        QTest::newRow("list items") << QStringLiteral("<ul><li>One</li><li>Two</li></ul>") << QStringLiteral("• One\n• Two");
        // A br and a closing div give one break, while a closing p or h3 gives two and so leaves
        // an empty line.
        QTest::newRow("tags ignore case") << QStringLiteral("A<BR/>B<Br >C</P>D</DIV>E</H3>F")
                                          << QStringLiteral("A\nB\nC\n\nD\nE\n\nF");
        // Only a bare <li> starts a bullet. With attributes it is removed like any other tag,
        // without even a line break.
        QTest::newRow("li with attributes is no bullet")
            << QStringLiteral("x<li class=\"a\">One</li>") << QStringLiteral("xOne");
        // This cleaner only strips the tags and keeps the script's body as text, unlike
        // HtmlUtils::withoutHiddenElements, which drops the element with its content.
        QTest::newRow("script tags go, their text stays")
            << QStringLiteral("<script>alert(1)</script><b onclick=\"x()\">Hi</b>") << QStringLiteral("alert(1)Hi");

        // Entities and references.
        QTest::newRow("amp then lt") << QStringLiteral("&amp;lt;") << QStringLiteral("<");
        QTest::newRow("named entities") << QStringLiteral(
                                               "&laquo;a&raquo; &mdash; 5&deg; 10&euro; 3&rub; &hellip;&quot;&#39;&apos;")
                                        << QStringLiteral("«a» — 5° 10€ 3₽ …\"''");
        QTest::newRow("named entities are case-sensitive") << QStringLiteral("&AMP;") << QStringLiteral("&AMP;");
        // 8212 is 0x2014, the em dash, so this row and the next name the same character in both
        // notations.
        QTest::newRow("decimal reference") << QStringLiteral("a&#8212;b") << QStringLiteral("a—b");
        QTest::newRow("hex reference") << QStringLiteral("a&#x2014;b") << QStringLiteral("a—b");
        QTest::newRow("upper-case X stays") << QStringLiteral("&#X2014;") << QStringLiteral("&#X2014;");
        QTest::newRow("reference zero stays") << QStringLiteral("&#0;") << QStringLiteral("&#0;");
        // 128512 is 0x1F600, which lies above 0xFFFF and has to be written as a surrogate pair.
        QTest::newRow("supplementary reference") << QStringLiteral("&#128512;") << cp(0x1F600);
        QTest::newRow("last code point") << QStringLiteral("&#x10FFFF;") << cp(0x10FFFF);
        // 1114112 is 0x110000, one more than the highest code point 0x10FFFF.
        QTest::newRow("one past the last stays") << QStringLiteral("&#1114112;") << QStringLiteral("&#1114112;");
        // The number does not fit the usual integer types. It must be refused, not wrapped round
        // to some other character.
        QTest::newRow("overflowing reference stays")
            << QStringLiteral("&#99999999999999999999999;") << QStringLiteral("&#99999999999999999999999;");
        // 55357 is 0xD83D, half of a surrogate pair. Decoding it would leave a lone surrogate in
        // the text, so the reference stays as written.
        QTest::newRow("surrogate decimal stays") << QStringLiteral("a&#55357;b") << QStringLiteral("a&#55357;b");
        QTest::newRow("surrogate hex stays") << QStringLiteral("&#xDFFF;") << QStringLiteral("&#xDFFF;");
        // A refused reference is copied as it is, and the search goes on behind it.
        QTest::newRow("several references in a row") << QStringLiteral("&#65;&#x42;&#0;&#67;") << QStringLiteral("AB&#0;C");

        // Markdown.
        QTest::newRow("heading marks") << QStringLiteral("# Title\n  ### Sub") << QStringLiteral("Title\nSub");
        QTest::newRow("hash without blank stays") << QStringLiteral("#tag") << QStringLiteral("#tag");
        QTest::newRow("link keeps its text")
            << QStringLiteral("see [the site](https://x.ru/a)") << QStringLiteral("see the site");
        // Only "[a](b)" and "[g](h)" are links. Empty brackets, an empty address and a blank
        // between the two parts each prevent it, and the extra "[" in front stays.
        QTest::newRow("link after brackets that are none")
            << QStringLiteral("[[a](b) [] (c) [d]() [e] (f) [g](h)") << QStringLiteral("[a [] (c) [d]() [e] (f) g");
        QTest::newRow("link across a line break") << QStringLiteral("[a\nb](c)") << QStringLiteral("a\nb");
        // The address has no closing bracket, so none of the three openings starts a link and the
        // text is unchanged.
        QTest::newRow("bracket without a close") << QStringLiteral("[[[a](b") << QStringLiteral("[[[a](b");
        QTest::newRow("emphasis spans") << QStringLiteral("**bold** *it* __under__ _u_ `code` ~~gone~~")
                                        << QStringLiteral("bold it under u code gone");
        // The underscores around "b" are taken as an emphasis pair even in the middle of a word.
        QTest::newRow("underscores inside a word") << QStringLiteral("a_b_c") << QStringLiteral("abc");

        // Bullets.
        QTest::newRow("list marks") << QStringLiteral("- a\n* b\n+ c\n– d\n— e\n⁃ f\n▫ g\n▪ h\n● i\n‣ j\n-- k\n--> l")
                                    << QStringLiteral("• a\n• b\n• c\n• d\n• e\n• f\n• g\n• h\n• i\n• j\n• k\n• l");
        // A dash or arrow needs a blank after it to count as a list mark; otherwise "-a" could be
        // an option or a negative number.
        QTest::newRow("mark glued to a word stays") << QStringLiteral("-a\n-->b") << QStringLiteral("-a\n-->b");
        // Unlike the dash, "@" at the start of a line is a mark even when the word follows
        // directly.
        QTest::newRow("at prefix") << QStringLiteral("@ a\n@- b\n@c") << QStringLiteral("• a\n• b\n• c");
        QTest::newRow("bullet glued to a word") << QStringLiteral("•word") << QStringLiteral("• word");
        // Other marks and punctuation after a bullet are dropped with it, so only one "• " is
        // left.
        QTest::newRow("bullet with marks") << QStringLiteral("•-: word") << QStringLiteral("• word");
        QTest::newRow("doubled bullet") << QStringLiteral("• • word\n•• x") << QStringLiteral("• word\n• x");
        // The bullet made from <li> and the one typed in the text would stand side by side, so
        // doubled bullets have to be merged after the tags are converted.
        QTest::newRow("html bullet and text bullet") << QStringLiteral("<li>• item</li>") << QStringLiteral("• item");
        QTest::newRow("inline at starts a line") << QStringLiteral("text @ more") << QStringLiteral("text\n• more");
        QTest::newRow("at in an address stays") << QStringLiteral("mail a@b.ru") << QStringLiteral("mail a@b.ru");
        QTest::newRow("lines are trimmed") << QStringLiteral("  a  \n\t b ") << QStringLiteral("a\nb");

        // Line breaks and repairs.
        QTest::newRow("five breaks give one empty line") << QStringLiteral("a\n\n\n\n\nb") << QStringLiteral("a\n\nb");
        // Lines holding only blanks or tabs count as empty, so they must be trimmed before the
        // breaks are counted.
        QTest::newRow("blank lines between collapse too") << QStringLiteral("a\n \n\t\n \nb") << QStringLiteral("a\n\nb");
        QTest::newRow("CR LF and CR") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\nc");
        // The byte order mark and the zero-width space vanish, while the no-break space becomes an
        // ordinary one.
        QTest::newRow("invisible marks") << (cp(0xFEFF) + QStringLiteral("a") + cp(0x200B) + QStringLiteral("b") +
                                             cp(0x00A0) + QStringLiteral("c"))
                                         << QStringLiteral("ab c");
        // The em dash is E2 80 94 in UTF-8. Read as Windows-1252 these bytes appear as the three
        // characters given here, which are turned back into the dash; the apostrophe, E2 80 99,
        // works the same way.
        QTest::newRow("mojibake read once")
            << (QStringLiteral("a ") + cp(0x00E2) + cp(0x20AC) + cp(0x201D) + QStringLiteral(" b ") + cp(0x00E2) +
                cp(0x20AC) + cp(0x2122) + QStringLiteral("s"))
            << QStringLiteral("a — b ’s");
        // The repair has to come before the list marks are handled, or the line would not be
        // recognised as a list line.
        QTest::newRow("mojibake bullet starts a list line")
            << (cp(0x00E2) + cp(0x20AC) + cp(0x00A2) + QStringLiteral(" item")) << QStringLiteral("• item");
        // The bullet went through the wrong decoding twice, so one repair gives the damaged form
        // of the row above and a second gives the bullet.
        QTest::newRow("mojibake read twice") << (QStringLiteral("x") + cp(0x00C3) + cp(0x00A2) + cp(0x00E2) + cp(0x201A) +
                                                 cp(0x00AC) + cp(0x00C2) + cp(0x00A2) + QStringLiteral("y"))
                                             << QStringLiteral("x•y");
        // Byte 9D has no character in Windows-1252, so the closing quote ends in the control
        // character U+009D instead of a printable one.
        QTest::newRow("closing quote mojibake")
            << (cp(0x00E2) + cp(0x20AC) + cp(0x0153) + QStringLiteral("q") + cp(0x00E2) + cp(0x20AC) + cp(0x009D))
            << QStringLiteral("“q”");
        // The end of a list ends its last line as the end of a paragraph does.
        QTest::newRow("list then paragraph")
            << QStringLiteral("<ul><li>Быстрее</li><li>поиск по автору.</li></ul><p>Спасибо!</p>")
            << QStringLiteral("• Быстрее\n• поиск по автору.\n\nСпасибо!");
        QTest::newRow("ordered list then text") << QStringLiteral("<ol><li>a</li></OL >b") << QStringLiteral("• a\n\nb");
        // The first "<" reaches to the next ">", so "< b <i>" is removed as one tag and "b" goes
        // with it. The last "<" has no ">" and stays.
        QTest::newRow("a < with no > stays, the tags after it go")
            << QStringLiteral("a < b <i>c</i> d <") << QStringLiteral("a c d <");
        // A tab counts as a blank. Only an "@" with blanks on both sides starts a line, so "@d"
        // and "e@" stay.
        QTest::newRow("inline bullets") << QStringLiteral("a @ b\t@\tc @d e@ f") << QStringLiteral("a\n• b\n• c @d e@ f");
        // Here a line break follows </ul> in the source and the result has a single break, while
        // "list then paragraph" above has no such break and gets an empty line.
        QTest::newRow("release notes")
            << QStringLiteral("<h2>Что нового</h2><ul><li>Быстрее</li><li>**Тёмная** тема</li></ul>\n<p>Спасибо!</p>")
            << QStringLiteral("Что нового\n\n• Быстрее\n• Тёмная тема\nСпасибо!");
    }

    void clean() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(HtmlUtils::clean(input), expected);
    }

    // Whatever comes in, the result is valid UTF-16 with no lone surrogate, no three breaks in a
    // row and no surrounding white space.
    void clean_givesWellFormedText_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("unclosed tag") << QStringLiteral("a <b");
        // None of the 5,000 tags is closed, so the cleaner must not depend on finding the matching
        // end.
        QTest::newRow("deep nesting") << QString(QStringLiteral("<div>")).repeated(5000) + QStringLiteral("x");
        // 55296 is 0xD800, a surrogate that must stay as a reference, placed beside one that
        // decodes to a valid pair.
        QTest::newRow("many references") << QString(QStringLiteral("&#55296;&#x1F600;&#65;")).repeated(1000);
        QTest::newRow("unbalanced markdown") << QStringLiteral("**a *b _c `d ~~e [f](g");
        // A run of "[" or "<" with nothing to close it: each used to be looked for again from
        // every one of them.
        QTest::newRow("a long run of brackets") << QString(200000, u'[') + QStringLiteral("x](y)");
        QTest::newRow("a long run of tag openings") << QString(200000, u'<') + QStringLiteral("x");
        // The input itself is not valid UTF-16, so for this row only the trimming and the line
        // breaks are checked.
        QTest::newRow("lone surrogate in input") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
    }

    void clean_givesWellFormedText() {
        QFETCH(QString, input);
        const QString out = HtmlUtils::clean(input);
        QCOMPARE(out, out.trimmed());
        QVERIFY(!out.contains(QStringLiteral("\n\n\n")));
        // Valid output is demanded only for valid input: the cleaner must not create a lone
        // surrogate, but one that was already there is not held against it.
        if (input.isValidUtf16())
            QVERIFY(out.isValidUtf16());
    }
};

// The cleaner works on strings alone, so a QCoreApplication is sufficient and no display is
// needed.
QTEST_GUILESS_MAIN(TestHtmlUtils)
#include "tst_html_utils.moc"

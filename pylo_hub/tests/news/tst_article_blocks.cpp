// The article body as blocks: which elements become which blocks, what inline markup is written,
// which addresses survive, and that hostile bodies (local files, inline data, the program's
// resources, script addresses, unclosed and deeply nested tags, huge bodies) show their text
// and nothing else.
#include <QtTest>

#include <QRegularExpression>

#include "core/utils/html_utils.h"
#include "presentation/news/utils/article_blocks.h"
#include "presentation/news/utils/article_html.h"

using namespace pylo::hub;
namespace ab = pylo::hub::article_blocks;

namespace {

// There is no trailing slash because the icon addresses expected below are this host followed
// directly by "/app/assets/<name>.png".
const QString kHost = QStringLiteral("https://assets.test");
// The trailing slash matters: resolving a relative address replaces what follows the last slash,
// so "files/plan.pdf" becomes /api/files/plan.pdf. Without it, "api" would be replaced and the
// address would be /files/plan.pdf.
const QUrl kBase(QStringLiteral("https://assets.test/api/"));

// Runs both steps in sequence, cleaning and then parsing, so the rows pin the result of the pair.
// An empty base gives relative addresses nothing to resolve against.
ab::Article parsed(const QString &body, const QUrl &base = kBase) {
    ab::Options o;
    o.assetHost = kHost;
    o.baseUrl = base;
    return ab::parse(article_html::cleanArticle(body, kHost), o);
}

// Turns a block into one comparable string: a prefix for its kind, then the fields that matter for
// that kind. A new field has to be added here, or the tables will not notice a wrong value in it.
QString describe(const ab::Block &b) {
    switch (b.kind) {
    case ab::Kind::Paragraph:
        return QStringLiteral("p:") + b.rich;
    case ab::Kind::Heading:
        return QStringLiteral("h%1:").arg(b.level) + b.rich;
    case ab::Kind::ListItem:
        // The first number is the nesting level and the second the position in a numbered list. An
        // item of a bulleted list has position 0, so "li1.0" is a top-level bullet and "li2.2" the
        // second numbered item one level down.
        return QStringLiteral("li%1.%2:").arg(b.level).arg(b.number) + b.rich;
    case ab::Kind::Quote:
        return QStringLiteral("q:") + b.rich;
    case ab::Kind::Link:
        return QStringLiteral("a:") + b.href.toString() + u'|' + b.rich;
    case ab::Kind::Picture:
        // The three texts go in through one arg() call, so a marker such as "%2" inside one of
        // them is not filled with the next. A size that was not declared shows as 0.
        return QStringLiteral("img:%1|%2|%3|%4x%5").arg(b.picture.toString(), b.alt, b.title).arg(b.width).arg(b.height);
    }
    return {};
}

// Keeps the order of the blocks, so comparing the lists catches a missing, extra or misplaced
// block as well as a wrong one.
QStringList described(const ab::Article &a) {
    QStringList out;
    for (const ab::Block &b : a.blocks)
        out << describe(b);
    return out;
}

// Everything of a block a view could load or open, and its markup.
QString reachable(const ab::Article &a) {
    // The line breaks between the parts keep the end of one address and the start of the next from
    // forming a forbidden word that is in neither.
    QString all;
    for (const ab::Block &b : a.blocks) {
        all += b.rich + u'\n' + b.href.toString() + u'\n' + b.picture.toString() + u'\n';
        for (const QUrl &icon : b.icons)
            all += icon.toString() + u'\n';
    }
    return all;
}

// The inline markup holds only the pass's own tags, and each address in it is a web address.
void verifyOnlyOwnMarkup(const ab::Article &a) {
    // Text in the markup has its "<" escaped as "&lt;", so whatever this pattern finds is meant as
    // a tag.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // The address part excludes quotes and angle brackets, so an attribute after href, or an
    // address that breaks out of its quotes, fails the match. The anchors at both ends make the
    // whole tag count, not a piece of it.
    static const QRegularExpression allowed(QStringLiteral("^<(/?(b|i|u|s|a)|br|a href=\"https?://[^\"<>]+\")>$"));
    for (const ab::Block &b : a.blocks) {
        auto it = tag.globalMatch(b.rich);
        while (it.hasNext()) {
            const QString t = it.next().captured();
            // A failed check returns from this helper only: the test is marked as failed, but the
            // caller goes on with its next statement.
            QVERIFY2(allowed.match(t).hasMatch(), qPrintable(t));
        }
        // A mark stands for an icon by its position, the first mark for icons[0] and so on, so the
        // two counts must agree or a view would fill in the wrong icon or run past the list.
        QVERIFY(b.rich.count(ab::kIconMark) == qsizetype(b.icons.size()));
    }
}

// Appends whole pieces until the length is reached, so the result can be longer than asked by up
// to one piece less a character, which the reserve allows for. The piece must not be empty, or the
// loop would not end.
QString repeated(const QString &piece, qsizetype totalChars) {
    QString out;
    out.reserve(totalChars + piece.size());
    while (out.size() < totalChars)
        out += piece;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name without the ending then runs once for each row and reads it with QFETCH.
class TstArticleBlocks : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a body with the described() form of the blocks it must give. The column names
    // must match the names fetched in blocks().
    void blocks_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        // Lets a row list its expected blocks as plain u"" literals. The length is not passed, so
        // each literal is read up to its terminating zero.
        const auto L = [](std::initializer_list<const char16_t *> items) {
            QStringList out;
            for (const char16_t *i : items)
                out << QString::fromUtf16(i);
            return out;
        };
        // The empty body is replaced by a paragraph during cleaning, so the parser sees ordinary
        // markup and a view has something to show.
        QTest::newRow("empty content") << QString() << L({u"p:Содержимое статьи отсутствует."});
        // em and strong come out as i and b, and a run of blanks and line breaks between words
        // becomes one space.
        QTest::newRow("paragraphs and emphasis")
            << QStringLiteral("<p>Команда заняла <b>первое</b> место.</p><p><em>Ура</em>   и\n <strong>всё</strong></p>")
            << L({u"p:Команда заняла <b>первое</b> место.", u"p:<i>Ура</i> и <b>всё</b>"});
        // The level comes from the tag name and the style attribute is dropped. Text outside any
        // element still becomes a paragraph.
        QTest::newRow("headings") << QStringLiteral("<h1>Один</h1><h3 style=\"color:red\">Три</h3>текст")
                                  << L({u"h1:Один", u"h3:Три", u"p:текст"});
        // The nested list ends the text of the item that holds it, so "б" is a block of its own,
        // followed by the inner items at level 2 with their count starting from 1.
        QTest::newRow("lists, nested and numbered")
            << QStringLiteral("<ul><li>а</li><li>б<ol><li>один</li><li>два</li></ol></li></ul>")
            << L({u"li1.0:а", u"li1.0:б", u"li2.1:один", u"li2.2:два"});
        // A run of breaks is cut to two, so the three after "два" leave one empty line, and the
        // break at the end is dropped.
        QTest::newRow("quote and line breaks")
            << QStringLiteral("<blockquote>раз<br>два<br/><br><br>три<br></blockquote>") << L({u"q:раз<br>два<br><br>три"});
        // The block holds the address in href and also keeps the anchor in its markup, while the
        // onclick attribute is gone. Text beside the link would make this a paragraph, as the next
        // row shows.
        QTest::newRow("a paragraph of one link is a link")
            << QStringLiteral("<p><a href=\"https://pylo.example/n/5\" onclick=\"x()\">Подробнее</a></p>")
            << L({u"a:https://pylo.example/n/5|<a href=\"https://pylo.example/n/5\">Подробнее</a>"});
        // The address is decoded, then written back in a form fit for a double-quoted attribute:
        // "&" becomes "&amp;" and each quote becomes %22. A raw quote would end the href early.
        QTest::newRow("a link inside text stays inline")
            << QStringLiteral("<p>См. <a href='https://pylo.example/a?x=1&amp;y=\"2\"'>тут</a>.</p>")
            << L({u"p:См. <a href=\"https://pylo.example/a?x=1&amp;y=%222%22\">тут</a>."});
        QTest::newRow("relative link resolves against the base")
            << QStringLiteral("<p><a href=\"files/plan.pdf\">План</a></p>")
            << L({u"a:https://assets.test/api/files/plan.pdf|<a href=\"https://assets.test/api/files/plan.pdf\">План</a>"});
        // With its address refused the anchor is not written at all, so the paragraph no longer
        // consists of a link and stays a paragraph.
        QTest::newRow("script link keeps only its text")
            << QStringLiteral("<p><a href=\"javascript:alert(1)\">ссылка</a></p>") << L({u"p:ссылка"});
        // A picture splits its paragraph in three. The title is kept as decoded text, not as
        // markup, so "&lt;b&gt;" comes out as "<b>".
        QTest::newRow("picture with its sizes and texts")
            << QStringLiteral("<p>до<img src=\"https://pics.test/a.jpg\" width=\"800\" height=\"600\" alt=\"Зал\" "
                              "title=\"&lt;b&gt;Подпись\" style=\"x\">после</p>")
            << L({u"p:до", u"img:https://pics.test/a.jpg|Зал|<b>Подпись|800x600", u"p:после"});
        // An address starting with "//" takes its scheme from the base, here https. The second src
        // also shows that a value without quotes is read.
        QTest::newRow("relative and scheme-relative pictures resolve")
            << QStringLiteral("<img src=\"uploads/a.png\"><img src=//pics.test/x.png>")
            << L({u"img:https://assets.test/api/uploads/a.png|||0x0", u"img:https://pics.test/x.png|||0x0"});
        // References are decoded exactly once and the result is escaped again: "&amp;amp;" is read
        // as the text "&amp;" and written as "&amp;amp;". An unknown name and the number 0 are not
        // decoded, so their "&" is escaped like any other.
        QTest::newRow("entities decoded, markup of the text escaped")
            << QStringLiteral("<p>&laquo;a&raquo; &lt;b&gt; &amp;amp; &#1071;&#x44f; &bogus; &#0; & x</p>")
            << L({u"p:«a» &lt;b&gt; &amp;amp; Яя &amp;bogus; &amp;#0; &amp; x"});
        // The texts of font and span join in one paragraph, as neither tag starts a block. The
        // paragraph inside the template must not show, although p by itself is a known element.
        QTest::newRow("unknown elements keep their text, hidden ones lose it")
            << QStringLiteral("<section><font color=red>красный</font> <span class=x>текст</span></section>"
                              "<script>alert(1)</script><style>p{}</style><noscript>нет</noscript>"
                              "<template><p>шаблон</p></template><svg><text>svg</text></svg><!-- c --><p>конец</p>")
            << L({u"p:красный текст", u"p:конец"});
        // Pictures keep their own address (the views fetch them through the picture cache, at
        // most as wide as the column); the asset host's icons stay inline as marks.
        QTest::newRow("inline icon") << QStringLiteral("<p>a <span data-n=\"star\">★</span> b</p>") << L({u"p:a \uE000 b"});
        // The "&amp;" of the attribute is decoded before the address is built, so the query has a
        // plain "&" between its two parts.
        QTest::newRow("other host keeps its address") << QStringLiteral("<img src='https://pics.test/a.jpg?x=1&amp;y=2'>")
                                                      << L({u"img:https://pics.test/a.jpg?x=1&y=2|||0x0"});
        // The ">" characters inside the quoted title must not end the tag, or the rest of the
        // title would appear as text.
        QTest::newRow("declared sizes and a title in markup")
            << QStringLiteral("<img width=\"800\" height=\"600\" src=\"https://pics.test/a.jpg\" title=\"<b>Подпись</b>\">")
            << L({u"img:https://pics.test/a.jpg||<b>Подпись</b>|800x600"});
        // The result is no block at all. The paragraph for missing content stands only for an
        // empty body, not for one that has nothing left to show.
        QTest::newRow("other schemes are left out")
            << QStringLiteral("<img src=\"javascript:alert(1)\"><img src=\"file:///etc/passwd\"><img>") << QStringList();
        // A refused picture does not split the paragraph, so "a" and "b" join as "ab". The last
        // address has the https scheme but no host and is refused as well.
        QTest::newRow("this computer's files, the program's resources and inline data are left out")
            << QStringLiteral(
                   "<p>a<img src=\"file:///dev/zero\"><img src=\"file:///proc/self/environ\">"
                   "<img src=\"qrc:/Pylo/Hub/assets/images/logo.png\"><img src=\"data:image/png;base64,iVBORw0KGgo=\">"
                   "<img src=\"https:///proc/self/environ\">b</p>")
            << L({u"p:ab"});
        // The tag names match in any case, and a closing tag may have a blank before its ">".
        QTest::newRow("hidden elements go with their text")
            << QStringLiteral("<p>до</p><iframe src=\"https://evil.test\">рамка</iframe><SCRIPT>x()</script >"
                              "<noscript>без</noscript><object>o</object><p>после</p>")
            << L({u"p:до", u"p:после"});
        // Taking out the inner element leaves "<script>y()</script>", put together from the pieces
        // around it, so a single removal pass would not be enough.
        QTest::newRow("pieces joined by a removal are removed too")
            << QStringLiteral("<p>a</p><scr<script>x</script>ipt>y()</script><p>b</p>") << L({u"p:a", u"p:b"});
        // However the pieces join, what is left must be harmless text: the remaining ">" is
        // escaped and no tag is formed from it.
        QTest::newRow("deeper joins end up as text")
            << QStringLiteral(
                   "<s<s<s<s<s<script></script>cript></script>cript></script>cript></script>cript></script>cript>z")
            << L({u"p:cript&gt;z"});
        QTest::newRow("an unclosed hidden element goes") << QStringLiteral("<p>a</p><script src=x>") << L({u"p:a"});
        // Both td and th make a paragraph of their own, the table itself makes no block, and its
        // background address is dropped with the other attributes.
        QTest::newRow("table cells are paragraphs")
            << QStringLiteral("<table background=\"file:///dev/zero\"><tr><td background=x>a</td><th>b</th></tr></table>")
            << L({u"p:a", u"p:b"});
    }

    void blocks() {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        const ab::Article a = parsed(body);
        // Compares the entire list, so a body that gives one block too many fails even if the
        // expected ones are right.
        QCOMPARE(described(a), expected);
        verifyOnlyOwnMarkup(a);
    }

    void inlineIcons_areMarksFilledByTheView() {
        const ab::Article a = parsed(QStringLiteral("<p>a <span data-n=\"star\">★</span> b</p>"));
        // Must come before front(), which is undefined on an empty vector; a failed comparison
        // leaves the slot here.
        QCOMPARE(a.blocks.size(), std::size_t(1));
        const ab::Block &b = a.blocks.front();
        // The icon's address is built from the asset host and the marker's name. The star
        // character inside the span is not kept.
        QCOMPARE(b.icons, std::vector<QUrl>{QUrl(QStringLiteral("https://assets.test/app/assets/star.png"))});
        QCOMPARE(b.rich, QStringLiteral("a ") + QChar(ab::kIconMark) + QStringLiteral(" b"));
        // The function gets the index of the mark, which is also the index into icons, and its
        // result takes the place of the mark. The first mark therefore gives "[0]".
        QCOMPARE(ab::withIcons(b, [](std::size_t i) { return QStringLiteral("[%1]").arg(i); }), QStringLiteral("a [0] b"));
    }

    // Without a base neither address can be made absolute. The link then loses its anchor but
    // keeps its text, while the picture goes completely and leaves the paragraph whole.
    void withoutBase_relativeAddressesAreLeftOut() {
        const ab::Article a = parsed(QStringLiteral("<p><a href=\"x.html\">текст</a><img src=\"a.png\"></p>"), QUrl());
        QCOMPARE(described(a), QStringList{QStringLiteral("p:текст")});
        QCOMPARE(described(parsed(QStringLiteral("<p>x<img src=\"uploads/a.png\"></p>"), QUrl())),
                 QStringList{QStringLiteral("p:x")});
    }

    // Each body of a server that names this computer's files, inline data, the program's
    // resources or script: nothing of them reaches a view, and the readable text is shown.
    void hostile_data() {
        QTest::addColumn<QString>("body");
        // Added to bodies that have no readable text of their own, since hostile() looks for this
        // word in each result. Where the element is not closed it goes in front, because such an
        // element can take everything after it.
        const QString text = QStringLiteral("<p>Видно</p>");
        QTest::newRow("table background") << QStringLiteral(
            "<table background=\"file:///dev/zero\"><tr><td>Видно</td></tr></table>");
        QTest::newRow("cell background") << QStringLiteral(
            "<table><tr><td background=\"file:///proc/self/environ\">Видно</td></tr></table>");
        QTest::newRow("header cell background")
            << QStringLiteral("<table><tr><th background=\"file:///dev/zero\">Видно</th></tr></table>");
        QTest::newRow("body background") << QStringLiteral("<body background=\"file:///dev/zero\">Видно</body>");
        // If the style got through in any form, its "url(" and the path are both among the words
        // hostile() searches for.
        QTest::newRow("background style") << QStringLiteral(
            "<p style=\"background-image: url(file:///dev/zero)\">Видно</p>");
        QTest::newRow("background shorthand")
            << QStringLiteral("<div style=\"background: url('file:///proc/self/environ')\">Видно</div>");
        QTest::newRow("inline data background")
            << QStringLiteral("<p style=\"background:url(data:image/png;base64,iVBORw0KGgo=)\">Видно</p>");
        // The link element has no closing tag, so this also checks that the paragraph after it is
        // not swallowed.
        QTest::newRow("style sheet link") << QStringLiteral(
                                                 "<link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\">") +
                                                 text;
        QTest::newRow("meta refresh") << QStringLiteral("<meta http-equiv=refresh content=\"0;url=file:///dev/zero\">") +
                                             text;
        QTest::newRow("import in an unclosed style")
            << text + QStringLiteral("<style>@import url(file:///dev/zero); p { background: url(file:///dev/zero) }");
        // The body ends inside the attribute value, so the tag has neither a closing quote nor a
        // ">".
        QTest::newRow("picture cut off at the end") << text + QStringLiteral("<img src=\"file:///dev/zero");
        // The last picture has its scheme in capitals, as schemes are compared without regard to
        // case.
        QTest::newRow("local, resource and data pictures")
            << text +
                   QStringLiteral("<img src=\"file:///dev/zero\"><img src=\"qrc:/Pylo/Hub/assets/images/logo.png\">"
                                  "<img src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"https:///proc/self/environ\">"
                                  "<img src=\"FILE:///dev/zero\">");
        // The two other links keep their "!" as text; only their addresses must be gone.
        QTest::newRow("script links") << QStringLiteral(
            "<p><a href=\"javascript:alert(1)\">Видно</a>"
            "<a href=\"file:///dev/zero\">!</a><a href=\"data:text/html,x\">!</a></p>");
        QTest::newRow("event attributes") << QStringLiteral("<p onclick=\"fetch('file:///dev/zero')\">Видно</p>");
        // "&#102;" is "f" and "&#x6a;" is "j", so the schemes become file and javascript only
        // after decoding. A scheme check made before that would miss them.
        QTest::newRow("entity-hidden scheme")
            << text + QStringLiteral("<img src=\"&#102;ile:///dev/zero\"><a href=\"&#x6a;avascript:x\">ok</a>");
        // The quoted value contains a complete tag. A reader that stops at the first ">" would let
        // the rest of the value out as markup or text.
        QTest::newRow("an img inside an attribute") << QStringLiteral("<p title='<img src=file:///dev/zero>'>Видно</p>");
        QTest::newRow("comment and processing instruction")
            << QStringLiteral("<!-- <img src=file:///dev/zero> --><?xml-stylesheet href=\"file:///dev/zero\"?>") + text;
        QTest::newRow("unclosed comment") << text + QStringLiteral("<!-- <img src=file:///dev/zero>");
    }

    void hostile() {
        QFETCH(QString, body);
        // Runs the body with and without a base, since the base decides how an address is resolved
        // and so could change what survives.
        for (const QUrl &base : {kBase, QUrl()}) {
            const ab::Article a = parsed(body, base);
            const QString all = reachable(a);
            // The paths are searched for apart from the schemes, so an address that lost its
            // scheme or was resolved against the base is still found.
            for (const char *bad : {"file:", "data:", "qrc:", "javascript:", "/dev/zero", "environ", "url("})
                QVERIFY2(!all.contains(QLatin1String(bad), Qt::CaseInsensitive), qPrintable(all));
            // Keeps the check above from passing just because the parser returned nothing.
            QVERIFY2(a.plainText.contains(QStringLiteral("Видно")), qPrintable(a.plainText));
            verifyOnlyOwnMarkup(a);
        }
    }

    // Bodies that would take a pattern of "<tag…>.*?</tag>" hours: the pass reads them once and
    // shows their text. (How long they take is the benchmark's to measure.)
    void huge_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("readable");
        // Counts characters, not bytes: QString stores two bytes for a UTF-16 unit, so 4 * 1024 *
        // 1024 / 2 = 2,097,152 characters fill 4 MiB.
        constexpr qsizetype kFourMiB = 4 * 1024 * 1024 / 2;
        // The readable word stands in front because the first unclosed style takes all that
        // follows it, the remaining repetitions included.
        QTest::newRow("unclosed styles and markers")
            << QStringLiteral("<p>Видно</p>") +
                   repeated(QStringLiteral("<span data-n=\"star\">x<style>@import url(file:///dev/zero);"), kFourMiB)
            << QStringLiteral("Видно");
        // There is no closing span anywhere, so a search for one from each marker would read to
        // the end of the body again and again.
        QTest::newRow("unclosed markers alone")
            << repeated(QStringLiteral("<span data-n=\"star\">Видно "), kFourMiB) << QStringLiteral("Видно");
        QTest::newRow("unclosed tags of every kind")
            << repeated(QStringLiteral("<b><i><a href=\"https://a.test\"><div><ul><li><blockquote><h2>Видно "), kFourMiB)
            << QStringLiteral("Видно");
        // The opening piece has 28 characters and the closing one 33, so both runs repeat exactly
        // 10,000 times. With five tags in a piece the text lies 50,000 elements deep, where one
        // recursive call per level could exhaust the stack.
        QTest::newRow("nested 10000 deep")
            << repeated(QStringLiteral("<div><blockquote><ul><li><b>"), 10000LL * 28) + QStringLiteral("Видно") +
                   repeated(QStringLiteral("</b></li></ul></blockquote></div>"), 10000LL * 33)
            << QStringLiteral("Видно");
        // No ">" comes after the first paragraph, so none of these tags ever ends, and the quotes
        // pair up across neighbouring pieces.
        QTest::newRow("unclosed attribute quotes")
            << QStringLiteral("<p>Видно</p>") + repeated(QStringLiteral("<p title=\"x"), kFourMiB)
            << QStringLiteral("Видно");
    }

    void huge() {
        QFETCH(QString, body);
        QFETCH(QString, readable);
        const ab::Article a = parsed(body);
        QVERIFY(a.plainText.contains(readable));
        QVERIFY(!reachable(a).contains(QLatin1String("file:")));
        // Beyond kMaxBlocks, the limit allows one further block for each kTailChars / 2 characters
        // of the body, so the number of blocks cannot grow with the number of tags.
        QVERIFY(a.blocks.size() <= std::size_t(ab::kMaxBlocks) + std::size_t(body.size() / (ab::kTailChars / 2)));
        verifyOnlyOwnMarkup(a);
    }

    // 100,000 paragraphs become at most kMaxBlocks blocks and plain paragraphs holding the rest,
    // every paragraph's text kept in order.
    void manyParagraphs_areBoundedAndKeepTheirText() {
        QString body;
        constexpr int kCount = 100000;
        // The number in the text makes the paragraphs distinguishable, so the checks below can
        // tell which of them ended up where.
        for (int i = 0; i < kCount; ++i)
            body += QStringLiteral("<p>абзац %1 <b>ж</b></p>").arg(i);
        const ab::Article a = parsed(body);
        // The subtraction is unsigned and would wrap to a huge value with fewer blocks than
        // kMaxBlocks. The check below therefore also compares the size itself.
        const std::size_t tailBlocks = a.blocks.size() - ab::kMaxBlocks;
        QVERIFY2(a.blocks.size() > std::size_t(ab::kMaxBlocks) && tailBlocks < 1000,
                 qPrintable(QString::number(a.blocks.size())));
        // Paragraph i is block i up to the limit, so this is the last one with a block of its own,
        // and it still has its bold.
        QCOMPARE(a.blocks[ab::kMaxBlocks - 1].rich, QStringLiteral("абзац %1 <b>ж</b>").arg(ab::kMaxBlocks - 1));
        const ab::Block &tail = a.blocks[ab::kMaxBlocks];
        // In the tail the bold is gone and the paragraphs are joined by line breaks. The first
        // tail paragraph carries the number kMaxBlocks, so nothing is lost or repeated at the
        // boundary.
        QVERIFY(
            tail.rich.startsWith(QStringLiteral("абзац %1 ж<br>абзац %2 ж").arg(ab::kMaxBlocks).arg(ab::kMaxBlocks + 1)));
        // The limit applies to the plain text of a tail block, not to its markup, which is longer
        // because of the breaks.
        for (std::size_t i = ab::kMaxBlocks; i < a.blocks.size(); ++i)
            QVERIFY(a.blocks[i].text.size() <= ab::kTailChars);
        QVERIFY(a.blocks.back().text.endsWith(QStringLiteral("абзац %1 ж").arg(kCount - 1)));
        verifyOnlyOwnMarkup(a);
    }

    // The linear cleaning gives what the patterns gave on bodies with unclosed elements.
    void cleaning_unclosed_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // The first style ends at the first closer, so "b<style>c" goes with it. The last one has
        // no closer and loses only its tag, which leaves "d" and "e".
        QTest::newRow("unclosed style keeps the text after its tag")
            << QStringLiteral("<p>a</p><style>b<style>c</style>d<style>e") << QStringLiteral("<p>a</p>de");
        QTest::newRow("closer with white space") << QStringLiteral("x<SCRIPT a=1>y</script \n>z") << QStringLiteral("xz");
        QTest::newRow("closer of another name does not end it")
            << QStringLiteral("<style>a</script>b</style>c") << QStringLiteral("c");
        // Without a ">" it does not count as a tag, so nothing is removed.
        QTest::newRow("a tag that does not end stays") << QStringLiteral("a<script") << QStringLiteral("a<script");
        // The name has to match as a whole; "styles" merely begins with the name of a hidden
        // element.
        QTest::newRow("longer names are other elements")
            << QStringLiteral("<styles>a</styles><scripted>") << QStringLiteral("<styles>a</styles><scripted>");
    }
    void cleaning_unclosed() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // Called without a second argument, so these rows pin the default treatment of unclosed
        // elements, where only the tag goes.
        QCOMPARE(HtmlUtils::withoutHiddenElements(html), expected);
    }

    // For the article an unclosed raw-text element takes the rest, as in a browser; an unclosed
    // object or embed only loses its tag, since what follows it is markup.
    void cleaning_unclosedTakesTheRest_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("style") << QStringLiteral("<p>a</p><style>@import url(x);<p>b</p>") << QStringLiteral("<p>a</p>");
        QTest::newRow("closed then unclosed") << QStringLiteral("a<script>x</script>b<iframe>c") << QStringLiteral("ab");
        QTest::newRow("embed") << QStringLiteral("<embed src=x><p>b</p>") << QStringLiteral("<p>b</p>");
        // Only the unclosed form keeps its content. A closed object goes with its text, as in the
        // "hidden elements" row of blocks_data().
        QTest::newRow("object") << QStringLiteral("<object><p>b</p>") << QStringLiteral("<p>b</p>");
    }
    void cleaning_unclosedTakesTheRest() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(HtmlUtils::withoutHiddenElements(html, HtmlUtils::Unclosed::TakesTheRest), expected);
    }

    void markers_unclosedAfterClosed() {
        const QString star = QStringLiteral("<span data-n=\"star\">");
        // One closed marker followed by 2,000 unclosed ones: the closing span belongs to the
        // first, and no later marker may claim it.
        const QString body = star + QStringLiteral("a</span>") + star.repeated(2000) + QStringLiteral("tail");
        const QString cleaned = article_html::cleanArticle(body, kHost);
        QVERIFY(cleaned.startsWith(QStringLiteral("<img src=\"https://assets.test/app/assets/star.png\"")));
        // There were 2,001 markers in the body, so this count means that exactly one was replaced
        // and the others were left as they were.
        QCOMPARE(cleaned.count(QStringLiteral("<span data-n")), 2000);
        QVERIFY(cleaned.endsWith(QStringLiteral("tail")));
        // The span with an empty name is passed over for a later one in the same tag.
        QCOMPARE(article_html::cleanArticle(QStringLiteral("<span data-n=\"\" data-n=\"a\">x</span>"), kHost),
                 QStringLiteral("<img src=\"https://assets.test/app/assets/a.png\" style=\"width:1.2em;height:1.2em;"
                                "vertical-align:text-bottom;display:inline-block;\" />"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstArticleBlocks)
#include "tst_article_blocks.moc"

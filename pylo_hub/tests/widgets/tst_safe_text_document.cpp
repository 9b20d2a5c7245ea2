// The rich-text document every rich text of the program goes through: Qt asks it for each
// picture, background and style sheet the markup names (this computer's files among them), and
// it answers none of them, so a hostile body is read as its text alone.
#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextDocumentFragment>

#include "presentation/widgets/safe_text_document.h"

using pylo::hub::SafeTextDocument;

namespace {

// Records every address the document is asked for, and answers as the safe document does.
class RecordingDocument : public SafeTextDocument {
public:
    QList<QUrl> asked;
    QList<QVariant> answers;

protected:
    QVariant loadResource(int type, const QUrl &name) override {
        asked << name;
        QVariant answer = SafeTextDocument::loadResource(type, name);
        answers << answer;
        return answer;
    }
};

const QString kHostile =
    QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\">"
                   "<style>@import url(file:///proc/self/environ);</style></head>"
                   "<body background=\"file:///dev/zero\">"
                   "<table background=\"file:///dev/zero\"><tr><td background=\"file:///proc/self/environ\">Ячейка</td>"
                   "<th background=\"file:///dev/zero\">Шапка</th></tr></table>"
                   "<p style=\"background-image: url(file:///dev/zero)\">Абзац</p>"
                   "<div style=\"background: url('file:///proc/self/environ')\">Блок</div>"
                   "<img src=\"qrc:/Pylo/Hub/assets/images/logo.png\"><img src=\"file:///dev/zero\">"
                   "</body></html>");

} // namespace

class TstSafeTextDocument : public QObject {
    Q_OBJECT

private slots:
    // Qt asks for the local files while it reads and lays out the markup; every answer is
    // empty, and the text is all there is.
    void hostileMarkup_isAskedForAndAnsweredWithNothing() {
        RecordingDocument document;
        document.setHtml(kHostile);
        document.setTextWidth(400);
        (void)document.documentLayout()->documentSize();
        QStringList asked;
        for (const QUrl &url : document.asked)
            asked << url.toString();
        QVERIFY2(asked.contains(QStringLiteral("file:///dev/zero")), qPrintable(asked.join(u' ')));
        QVERIFY2(asked.contains(QStringLiteral("file:///proc/self/environ")), qPrintable(asked.join(u' ')));
        for (const QVariant &answer : std::as_const(document.answers))
            QVERIFY(!answer.isValid());
        const QString text = document.toPlainText();
        for (const char16_t *word : {u"Ячейка", u"Шапка", u"Абзац", u"Блок"})
            QVERIFY2(text.contains(QString::fromUtf16(word)), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("import")));
    }

    // What was put into the document stays available: only loading is refused.
    void addedResource_isThere() {
        SafeTextDocument document;
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QUrl own(QStringLiteral("own://picture"));
        document.addResource(QTextDocument::ImageResource, own, picture);
        QCOMPARE(document.resource(QTextDocument::ImageResource, own).value<QImage>(), picture);
        QVERIFY(!document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///dev/zero"))).isValid());
    }

    // The plain text is what Qt's fragment reads, for ordinary and hostile markup alike.
    void plainText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary") << QStringLiteral("<b>На этой неделе</b> пар нет")
                                  << QStringLiteral("На этой неделе пар нет");
        QTest::newRow("paragraphs") << QStringLiteral("<p>a</p><p>b &amp; c</p>") << QStringLiteral("a\nb & c");
        QTest::newRow("hostile") << QStringLiteral("<table background=\"file:///dev/zero\"><tr><td>x</td></tr></table>")
                                 << QStringLiteral("x");
    }
    void plainText() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(SafeTextDocument::plainTextOfHtml(html).trimmed(), expected);
    }

    void markdownPicture_isNotRead() {
        const QString text = SafeTextDocument::plainTextOfMarkdown(QStringLiteral("Текст ![x](file:///dev/zero)"));
        QVERIFY2(text.startsWith(QStringLiteral("Текст")), qPrintable(text));
    }
};

QTEST_MAIN(TstSafeTextDocument)
#include "tst_safe_text_document.moc"
